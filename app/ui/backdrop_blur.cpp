/*
 * Draws a blurred picture of one widget as the background of a panel in the same window. The
 * picture is cached: an event filter on the widget behind marks it stale, and the next paint
 * grabs, shrinks and blurs it again. Between changes, paint only draws the stored pixmap.
 */
#include "app/ui/backdrop_blur.h"

#include "app/ui/box_shadow.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace lirva::app::ui {

namespace {
// A strong blur hides detail anyway: blurring a quarter-size grab and
// drawing it scaled up looks the same and costs a sixteenth.
constexpr int kBackdropDownscale = 4;
} // namespace

BackdropBlur::BackdropBlur(QWidget *behind, qreal sigma, QObject *parent)
    : QObject(parent), sigma_(sigma) {
    setBehind(behind);
}

void BackdropBlur::setBehind(QWidget *behind) {
    if (behind_ != nullptr) {
        behind_->removeEventFilter(this);
    }
    behind_ = behind;
    if (behind_ != nullptr) {
        behind_->installEventFilter(this);
    }
    valid_ = false;
}

bool BackdropBlur::eventFilter(QObject *watched, QEvent *event) {
    // Grabbing makes the widget paint itself, and that paint is no change to what it shows.
    if (watched == behind_ && !grabbing_) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            valid_ = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BackdropBlur::paint(QPainter &painter, const QWidget &panel, const QRect &area) {
    if (behind_ == nullptr || area.isEmpty()) {
        return;
    }
    // The two widgets may sit in different branches, so positions are mapped through their common
    // window.
    const QPoint origin =
        behind_->mapFrom(panel.window(), panel.mapTo(panel.window(), area.topLeft()));
    const QRect wanted = QRect(origin, area.size()).intersected(behind_->rect());
    if (wanted.isEmpty()) {
        return;
    }
    if (!valid_ || wanted != grabbedRect_) {
        grabbing_ = true;
        const QPixmap grab = behind_->grab(wanted);
        grabbing_ = false;
        // Keeps a grab narrower than four pixels from shrinking to an empty image.
        QImage small = grab.toImage().scaled(std::max(1, grab.width() / kBackdropDownscale),
                                             std::max(1, grab.height() / kBackdropDownscale),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The sigma is scaled to the small image's pixels: 20 at a pixel ratio of 2 becomes 20 * 2
        // / 4 = 10.
        blurImage(small, sigma_ * grab.devicePixelRatio() / kBackdropDownscale);
        blurred_ = QPixmap::fromImage(small);
        grabbedRect_ = wanted;
        valid_ = true;
        ++grabs_;
    }
    // Mapped back from the clipped rectangle, so where the area reaches past the widget behind,
    // that part is left undrawn and the picture is not stretched.
    const QPoint inPanel =
        panel.mapFrom(panel.window(), behind_->mapTo(panel.window(), wanted.topLeft()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(inPanel, wanted.size()), blurred_);
    painter.restore();
}

} // namespace lirva::app::ui
