#include "app/ui/focus_rings.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

namespace {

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
            break;
        case QEvent::FocusIn: {
            // Tab, Backtab or a shortcut moved the keyboard's focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason) {
                setKeyboard(true);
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
