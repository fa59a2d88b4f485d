#include "app/ui/focus_rings.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

namespace {

// Room left around what comes into view, so its ring shows whole.
constexpr int kInViewMargin = 8;

// `widget` (for a list, its current row) scrolled into view in every scroll
// area that holds it, innermost first. A scroll area does this itself only
// for a Tab that starts inside it; one that comes in from outside (from the
// app bar into a page's queue) landed out of sight.
void bringIntoView(QWidget *widget) {
    if (widget == nullptr) {
        return;
    }
    QRect rect(QPoint(0, 0), widget->size());
    QWidget *from = widget;
    if (auto *list = qobject_cast<QAbstractItemView *>(widget)) {
        const QModelIndex current = list->currentIndex();
        if (current.isValid()) {
            rect = list->visualRect(current);
            from = list->viewport();
        }
    }
    for (QWidget *parent = widget->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(from)) {
            continue;
        }
        const QRect inContent(from->mapTo(area->widget(), rect.topLeft()), rect.size());
        area->ensureVisible(inContent.center().x(), inContent.center().y(),
                            inContent.width() / 2 + kInViewMargin,
                            inContent.height() / 2 + kInViewMargin);
    }
}

// Follows every key and mouse button the program gets.
class FocusRingInput final : public QObject {
public:
    explicit FocusRingInput(QObject *parent) : QObject(parent) {}

    [[nodiscard]] bool keyboard() const { return keyboard_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            setKeyboard(true);
            followListRow(watched);
            break;
        case QEvent::FocusIn: {
            // Tab, Backtab or a shortcut moved the keyboard's focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason) {
                setKeyboard(true);
                if (watched->isWidgetType()) {
                    bringIntoView(static_cast<QWidget *>(watched));
                }
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            setKeyboard(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The arrows move a list's current row without moving the focus: once
    // the list has handled the key, the row comes into view in the page.
    static void followListRow(QObject *watched) {
        auto *list = qobject_cast<QAbstractItemView *>(watched);
        if (list == nullptr) {
            return;
        }
        QTimer::singleShot(0, list, [list]() {
            if (list->hasFocus()) {
                bringIntoView(list);
            }
        });
    }

    void setKeyboard(bool keyboard) {
        if (keyboard == keyboard_) {
            return;
        }
        keyboard_ = keyboard;
        // Only what has the keyboard draws a ring.
        if (QWidget *focused = QApplication::focusWidget()) {
            focused->update();
        }
    }

    bool keyboard_ = true;
};

FocusRingInput *focusRingInput() {
    static QPointer<FocusRingInput> input;
    if (input.isNull() && QCoreApplication::instance() != nullptr) {
        input = new FocusRingInput(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(input);
    }
    return input.data();
}

} // namespace

bool FocusRings::shown() {
    const FocusRingInput *input = focusRingInput();
    return input == nullptr || input->keyboard();
}

bool FocusRings::shownOn(const QWidget *widget) {
    return widget != nullptr && widget->hasFocus() && shown();
}

} // namespace lirva::app::ui
