/*
 * Scrolls a focused field into view after it gains focus or its window is resized. The event
 * filter sits on the field and, from the first focus on, on its window; both events lead to
 * ensureVisible, whose two timer steps end in scrollIntoView. That measures the field and animates
 * the scroll bar, with scrolling_, scrollFrom_ and scrollTo_ carrying the path to the motion's
 * callback.
 */
#include "app/screens/share_link/share_field_keeper.h"

#include <QtCore/QEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace lirva::app::screens::share_link {

ShareFieldKeeper::ShareFieldKeeper(ui::UiContext ui, QWidget *field, ShareFieldKeeping keeping)
    : QObject(field)
    , field_(field)
    , keeping_(keeping)
    , delay_(ui.scheduler)
    , scroll_(ui.scheduler, this, [this] {
        if (scrolling_) {
            const qreal t = scroll_.value();
            scrolling_->verticalScrollBar()->setValue(
                static_cast<int>(std::lround(scrollFrom_ + (scrollTo_ - scrollFrom_) * t)));
        }
    }) {
    field_->installEventFilter(this);
}

bool ShareFieldKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (watched == field_ && event->type() == QEvent::FocusIn) {
        // The window's size follows the keyboard: watch it while focused.
        if (field_->window() != watchedWindow_) {
            // The field may have moved to another window since its last focus, so the old one is
            // released first.
            if (watchedWindow_) {
                watchedWindow_->removeEventFilter(this);
            }
            watchedWindow_ = field_->window();
            watchedWindow_->installEventFilter(this);
        }
        ensureVisible();
    } else if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
        ensureVisible();
    }
    return QObject::eventFilter(watched, event);
}

void ShareFieldKeeper::ensureVisible() {
    if (!field_->hasFocus()) {
        return;
    }
    // After the frame that shows the new size, and a pause for the
    // keyboard's own animation.
    delay_.startSingleShot(0, this, [this]() {
        delay_.startSingleShot(keeping_.delayMs, this, [this]() { scrollIntoView(); });
    });
}

void ShareFieldKeeper::scrollIntoView() {
    if (!field_->isVisible() || !field_->hasFocus()) {
        return;
    }
    QScrollArea *area = nullptr;
    for (QWidget *up = field_->parentWidget(); up != nullptr && area == nullptr;
         up = up->parentWidget()) {
        area = qobject_cast<QScrollArea *>(up);
    }
    if (area == nullptr || area->widget() == nullptr) {
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    const int fieldTop = field_->mapTo(area->widget(), QPoint(0, 0)).y();
    const int viewport = area->viewport()->height();
    const int wanted = fieldTop - static_cast<int>(viewport * keeping_.alignment);
    // What is missing under the field once it stands at `wanted`. With a field at 600, 50 high,
    // roomBelow 40, alignment 0.35 and a viewport of 100, wanted is 565 and 25 are missing, so the
    // target is 590 before clamping.
    const int roomBelow = fieldTop + field_->height() + keeping_.roomBelow - viewport - wanted;
    const int target = std::clamp(wanted + std::max(0, roomBelow), bar->minimum(), bar->maximum());
    scrolling_ = area;
    scrollFrom_ = bar->value();
    scrollTo_ = target;
    // The three fields above must be set first, because the motion's callback reads them.
    scroll_.jumpTo(0);
    scroll_.animateTo(1, keeping_.durationMs, QEasingCurve::OutCubic);
}

} // namespace lirva::app::screens::share_link
