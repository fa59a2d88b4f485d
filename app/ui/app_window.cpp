/*
 * Prefers Qt's active window, whatever its type; the fallback passes over hidden widgets and those
 * of another type, such as dialogs and popups.
 */
#include "app/ui/app_window.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

QWidget *appWindowOnScreen() {
    if (QWidget *active = QApplication::activeWindow(); active != nullptr) {
        return active;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace lirva::app::ui
