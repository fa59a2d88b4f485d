/*
 * Turns the application palette's window colour into a dark or light answer, read once at
 * construction and again on each application-wide palette change, and announces it only when it
 * differs from the cached one.
 */
#include "app/ui/theme/platform_brightness.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace lirva::app::ui::theme {

DesktopPlatformBrightness::DesktopPlatformBrightness(QObject *parent)
    : PlatformBrightness(parent), current_(read()) {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

Brightness DesktopPlatformBrightness::read() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: a #202020 window gives 32 and is dark, while #808080 gives 128
    // and is already light.
    return window.lightness() < 128 ? Brightness::dark : Brightness::light;
}

bool DesktopPlatformBrightness::eventFilter(QObject *watched, QEvent *event) {
    // Only the application-wide change: views set palettes of their own,
    // and those say nothing about the desktop.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange) {
        const Brightness now = read();
        if (now != current_) {
            current_ = now;
            Q_EMIT changed();
        }
    }
    return PlatformBrightness::eventFilter(watched, event);
}

} // namespace lirva::app::ui::theme
