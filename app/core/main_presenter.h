#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::toolkit {
class RootViewSlot;
}

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core {

// Puts the start-up views on screen: the splash at once, the application
// once the splash has had its time, the error screen when start-up fails.
class MainPresenter {
public:
    // Shows the splash, starts its minimum time and completes once it has
    // been painted.
    [[nodiscard]] static QCoro::Task<void> showSplashAsync(toolkit::RootViewSlot &rootSlot,
                                                           utils::Scheduler &scheduler);
    // Waits for the splash's minimum time, then shows the router's pages,
    // starts the version check and the foreground hook, and marks the
    // registered navigation::PageReadiness (the home page too when no home
    // page is registered; home marks itself otherwise).
    [[nodiscard]] static QCoro::Task<void> showAppAsync(toolkit::RootViewSlot &rootSlot,
                                                        base::di::ServiceContainer &container);
    static void showErrorScreen(toolkit::RootViewSlot &rootSlot, const QString &text);
};

} // namespace lirva::app::core
