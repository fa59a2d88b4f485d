#pragma once

#include "app/base/di/environment.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::toolkit {
class BinaryMessenger;
class RootViewSlot;
} // namespace lirva::toolkit

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::base::di {
class MainDIConfiguratorX;
class ServiceContainer;
} // namespace lirva::app::base::di

namespace lirva::app::core {

// What start-up runs with; the defaults are the production ones.
struct MainOptions {
    // The environment given to the entry point (release when absent).
    std::optional<base::di::Environment> environment;
    // Timers of the splash (the process scheduler when null).
    utils::Scheduler *scheduler = nullptr;
    // The service container (the process-wide one when null).
    base::di::ServiceContainer *container = nullptr;
    // One instance per user, with links forwarded from later launches.
    bool singleInstance = true;
    QString linkServerName;
    // Replace the dependency step or the initial-route step (tests).
    std::function<QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>()> initDependencies;
    std::function<QCoro::Task<void>()> resolveInitialRoute;
};

// The application library's start-up. Runs on the UI loop; every error that
// nothing else catches ends in its guard.
class Main {
public:
    static constexpr auto kTag = "Main";
    // The product site's update feed, the default of the "feedURL" preference.
    static constexpr auto kDefaultFeedUrl = "https://lirva.app/appcast.xml";

    // Begins start-up without waiting for it. The environment is release
    // unless LIRVA_ENVIRONMENT names another one (for development).
    static void start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot);
    static void start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot,
                      MainOptions options);

    // The guarded body: splash, image cache, dependencies, initial route,
    // then the application once the minimum splash time has passed.
    [[nodiscard]] static QCoro::Task<void> runAsync(toolkit::BinaryMessenger &messenger,
                                                    toolkit::RootViewSlot &rootSlot,
                                                    MainOptions options = {});

    // Registers the configurator, reads the device id and runs the scopes.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
    initDependencies(base::di::Environment environment, utils::Logger &logger,
                     toolkit::BinaryMessenger &messenger, base::di::ServiceContainer &container);

    // True once the real application is on screen; until then an uncaught
    // error replaces the screen with the error text.
    [[nodiscard]] static bool isAppShown();

    // "error <error> stackTrace <trace> " — the text of the start-up error screen.
    [[nodiscard]] static QString errorScreenText(const QString &error, const QString &trace);

    // Registers the compiled-in configuration assets (idempotent).
    static void initialiseAssets();

    // How long the end of the app waits for the writes still pending.
    static constexpr qint64 kPendingWritesBoundMs = 3'000;

    // When the application's event loop ends (Quit, the last window closed,
    // a quit signal): first writes what the services still hold in a
    // debounce (the play queue), waiting at most kPendingWritesBoundMs on
    // `scheduler`; then removes the root view and destroys the container's
    // services newest first, while the scheduler they use still exists.
    // start() does this for the process-wide container. The connection is
    // for tests that end a loop more than once.
    static QMetaObject::Connection tearDownWhenQuitting(toolkit::RootViewSlot &rootSlot,
                                                        base::di::ServiceContainer &container,
                                                        utils::Scheduler &scheduler);

    // Runs the event loop until `writes` has ended or `boundMs` have passed
    // on `scheduler`, whichever comes first; true when the writes ended (a
    // failure of theirs included: it is logged). For the end of the app,
    // whose own loop is over: a write that hangs must not keep the program
    // from ending.
    static bool finishPendingWrites(QCoro::Task<void> writes, utils::Scheduler &scheduler,
                                    qint64 boundMs);

    // Tests only: start-up may run again in the same process.
    static void resetForTests();
};

} // namespace lirva::app::core
