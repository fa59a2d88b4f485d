#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::toolkit {
class RootViewSlot;
}

namespace lirva::app::core {

// Puts the start-up views on screen: the splash at once, the error screen
// when start-up fails.
class MainPresenter {
public:
    // Shows the splash and completes once it has been painted.
    [[nodiscard]] static QCoro::Task<void> showSplashAsync(toolkit::RootViewSlot &rootSlot);
    static void showErrorScreen(toolkit::RootViewSlot &rootSlot, const QString &text);
};

} // namespace lirva::app::core
