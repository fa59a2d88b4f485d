#include "app/core/main.h"

#include "bloc/bloc_observer.h"
#include "bloc/error_analytics.h"

#include "app/auth/lirva/macos_shared_identity.h"
#include "app/base/config/app_pref.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/navigation/initial_route_resolver.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"
#include "app/core/feature_delegates.h"
#include "app/core/first_frame_probe.h"
#include "app/core/link_delivery.h"
#include "app/core/main_presenter.h"
#include "app/playback/current_play_di.h"
#include "app/services/update/updater_service.h"
#include "bloc/bloc_observer.h"
#include "bloc/error_analytics.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/root_view_slot.h"
#include "utils/asset_loader.h"
#include "utils/image_cache.h"
#include "utils/logger_di.h"
#include "utils/qt_message_bridge.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

// Resources of a static library register only when asked to.
static void initialiseConfigurationAssets() {
    Q_INIT_RESOURCE(app_core);
}

namespace lirva::app::core {

namespace {

constexpr int kImageCacheCount = 100;
constexpr qint64 kImageCacheBytes = 314'572'800;

bool appShown = false;

const QString kTag = QString::fromLatin1(Main::kTag);

void installGuard(toolkit::RootViewSlot &rootSlot) {
    utils::setUncaughtErrorHandler([&rootSlot](std::exception_ptr error, const QString &trace) {
        const QString text = utils::describeException(error);
        if (!appShown) {
            MainPresenter::showErrorScreen(rootSlot, Main::errorScreenText(text, trace));
        }
        utils::LoggerDi::logger(QStringLiteral("main")).c(text, error, kTag, trace);
        qDebug().noquote() << text;
    });
}

// Loggers take their level when they are made and keep `warning` until the
// configuration is read, so it is read before start-up writes a line: "Start
// app" is a debug line that the shipped configuration lets through. Levels
// set earlier by the host stay.
void configureLoggingFirst() {
    if (utils::LoggerDi::isConfigured()) {
        return;
    }
    try {
        utils::LoggerDi::initialize(utils::AssetLoader());
    } catch (const std::exception &error) {
        // Start-up goes on at the default levels; the logger registration of
        // the dependency step meets the same asset and reports it.
        utils::LoggerDi::logger(QStringLiteral("main"))
            .w(QStringLiteral("Log configuration not read: ") + QString::fromUtf8(error.what()),
               kTag);
    }
}

std::optional<base::di::Environment> environmentFromProcess() {
    const QString name = qEnvironmentVariable("LIRVA_ENVIRONMENT");
    return name.isEmpty() ? std::nullopt : base::di::environmentFromName(name);
}

QCoro::Task<void> resolveInitialRoute(base::di::ServiceContainer &container) {
    if (container.isRegistered<base::navigation::InitialRouteResolver>()) {
        co_await container.get<base::navigation::InitialRouteResolver>()
            ->resolveInitialRouteAsync();
        co_return;
    }
    base::navigation::IntroInitialRouteResolver intro(
        base::navigation::NavigationDi::homeI(container));
    co_await intro.resolveInitialRouteAsync();
}

// Neither is awaited: both only make sure the updater exists.
void autoUpdate() {
    (void)services::update::UpdaterService::instance();
}
void initCustomUpdater() {
    (void)services::update::UpdaterService::instance();
}

} // namespace

void Main::start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot) {
    MainOptions options;
    options.environment = environmentFromProcess();
    start(messenger, rootSlot, std::move(options));
}

void Main::initialiseAssets() {
    initialiseConfigurationAssets();
}

void Main::start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot,
                 MainOptions options) {
    // The application library's own copy of the logger is the configured
    // one: Qt's messages go through it from here on, before anything else
    // of the start can give one.
    utils::QtMessageBridge::install();
    initialiseAssets();
    FirstFrameProbe::installFromEnvironment();
    configureLoggingFirst();
    installGuard(rootSlot);
    if (options.singleInstance) {
        const QString serverName =
            options.linkServerName.isEmpty()
                ? base::single_instance::LinkForwardServer::defaultServerName()
                : options.linkServerName;
        const LinkDelivery::Outcome outcome = LinkDelivery::begin(
            QCoreApplication::arguments(), base::deep_link::IncomingLinks::instance(), serverName,
            LinkDelivery::policyOfConfiguration(utils::AssetLoader()), [&rootSlot]() {
                if (QWidget *root = rootSlot.rootView()) {
                    QWidget *window = root->window();
                    window->show();
                    window->raise();
                    window->activateWindow();
                }
            });
        if (outcome == LinkDelivery::Outcome::forwarded) {
            // The running instance has the links; this launch ends.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            return;
        }
    }
    if (options.container == nullptr) {
        tearDownWhenQuitting(rootSlot, base::di::ServiceContainer::instance(),
                             options.scheduler != nullptr ? *options.scheduler
                                                          : utils::QtScheduler::instance());
    }
    utils::spawn(runAsync(messenger, rootSlot, std::move(options)));
}

QMetaObject::Connection Main::tearDownWhenQuitting(toolkit::RootViewSlot &rootSlot,
                                                   base::di::ServiceContainer &container,
                                                   utils::Scheduler &scheduler) {
    QCoreApplication *const application = QCoreApplication::instance();
    if (application == nullptr) {
        return {};
    }
    // The loop has ended but the application object, the host's window and
    // the scheduler still exist. A change still waiting in a debounce (the
    // play queue is written a second after its last change) is written
    // first, while every service is there; then the views go (they hold
    // blocs over the services), then the services, newest first.
    return QObject::connect(
        application, &QCoreApplication::aboutToQuit, application,
        [&rootSlot, &container, &scheduler]() {
            try {
                auto writes = playback::CurrentPlayDi::flushPendingWritesAsync(container);
                if (!finishPendingWrites(std::move(writes), scheduler, kPendingWritesBoundMs)) {
                    utils::LoggerDi::logger(QStringLiteral("main"))
                        .w(QStringLiteral("Pending writes did not finish before the end"),
                           QString::fromLatin1(kTag));
                }
                rootSlot.setRootView(nullptr);
                container.tearDown();
            } catch (...) {
                // No exception may leave a Qt signal; the program is ending
                // either way.
                qWarning() << "Tearing down the services failed";
            }
        });
}

namespace {

// Shared with the write that may outlive the wait for it.
struct PendingWritesWait {
    bool ended = false;
    QPointer<QEventLoop> loop;
};

QCoro::Task<void> pendingWritesRun(QCoro::Task<void> writes,
                                   std::shared_ptr<PendingWritesWait> wait) {
    try {
        co_await std::move(writes);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        utils::LoggerDi::logger(QStringLiteral("main"))
            .e(QStringLiteral("Pending writes failed at the end"), utils::LogError(error), kTag);
    }
    wait->ended = true;
    if (wait->loop) {
        wait->loop->quit();
    }
}

} // namespace

bool Main::finishPendingWrites(QCoro::Task<void> writes, utils::Scheduler &scheduler,
                               qint64 boundMs) {
    auto wait = std::make_shared<PendingWritesWait>();
    utils::spawn(pendingWritesRun(std::move(writes), wait));
    if (wait->ended) {
        return true;
    }
    QEventLoop loop;
    wait->loop = &loop;
    QObject boundContext;
    utils::Timer bound(scheduler);
    bound.startSingleShot(boundMs, &boundContext, [&loop]() { loop.quit(); });
    loop.exec();
    return wait->ended;
}

QCoro::Task<void> Main::runAsync(toolkit::BinaryMessenger &messenger,
                                 toolkit::RootViewSlot &rootSlot, MainOptions options) {
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("main"));
    logger.d(QStringLiteral("Start app"), kTag);
    utils::Scheduler &scheduler =
        options.scheduler != nullptr ? *options.scheduler : utils::QtScheduler::instance();
    base::di::ServiceContainer &container =
        options.container != nullptr ? *options.container : base::di::ServiceContainer::instance();

    co_await MainPresenter::showSplashAsync(rootSlot, scheduler);

    auto &imageCache = utils::ImageCache::instance();
    imageCache.setMaximumSize(kImageCacheCount);
    imageCache.setMaximumSizeBytes(kImageCacheBytes);

    if (options.initDependencies) {
        (void)co_await options.initDependencies();
    } else {
        (void)co_await initDependencies(
            options.environment.value_or(base::di::Environment::release), logger, messenger,
            container);
    }

    if (options.resolveInitialRoute) {
        co_await options.resolveInitialRoute();
    } else {
        co_await resolveInitialRoute(container);
    }

    appShown = true;
    co_await MainPresenter::showAppAsync(rootSlot, container);
}

QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
Main::initDependencies(base::di::Environment environment, utils::Logger &logger,
                       toolkit::BinaryMessenger &messenger, base::di::ServiceContainer &container) {
    auto configurator = std::make_shared<base::di::MainDIConfiguratorX>(
        container, environment, logger, applicationDelegates());
    container.registerSingleton<base::di::MainDIConfiguratorX>(configurator);
    // The host's messenger outlives the application library, so the container
    // holds it without owning it; the playback services talk to the host
    // through it.
    if (!container.isRegistered<toolkit::BinaryMessenger>()) {
        container.registerSingleton(std::shared_ptr<toolkit::BinaryMessenger>(
            &messenger, [](toolkit::BinaryMessenger *) {}));
    }

    if (environment == base::di::Environment::test) {
        configurator->setUdid(QStringLiteral("test"));
    } else {
        base::config::AppPrefDependencies dependencies;
        // One identity for the device id and the account token alike.
        if (!container.isRegistered<auth::lirva::MacosSharedIdentity>()) {
            container.registerSingleton(std::make_shared<auth::lirva::MacosSharedIdentity>(
                messenger, utils::QtScheduler::instance()));
        }
        const auto identity = container.get<auth::lirva::MacosSharedIdentity>();
        dependencies.sharedIdentity =
            [identity]() -> std::shared_ptr<base::config::SharedIdentity> { return identity; };
        dependencies.defaultFeedUrl = QString::fromLatin1(kDefaultFeedUrl);
        base::config::AppPref::initDependencies(container, environment, logger, dependencies);
        const std::shared_ptr<base::config::AppPref> pref =
            base::config::AppPref::instance(container);
        configurator->setUdid(co_await pref->udidAsync());
    }

    // The application's one readiness: links and push banners wait for it,
    // the shell marks it. Registered before the scopes that use it.
    if (!container.isRegistered<base::navigation::PageReadiness>()) {
        container.registerSingleton(std::make_shared<base::navigation::PageReadiness>());
    }

    (void)co_await base::di::MainDIConfigurator::initCritical(configurator);
    co_await configurator->configureBaseScopeDependencies();
    co_await configurator->configureUserScopeDependencies();

    autoUpdate();
    initCustomUpdater();
    std::shared_ptr<bloc::ErrorAnalytics> analytics;
    if (container.isRegistered<bloc::ErrorAnalytics>()) {
        analytics = container.get<bloc::ErrorAnalytics>();
    }
    bloc::BlocObserver::install(std::make_shared<bloc::SimpleBlocObserver>(analytics));
    co_return configurator;
}

bool Main::isAppShown() {
    return appShown;
}

QString Main::errorScreenText(const QString &error, const QString &trace) {
    return QStringLiteral("error ") + error + QStringLiteral(" stackTrace ") + trace +
           QStringLiteral(" ");
}

void Main::resetForTests() {
    appShown = false;
}

} // namespace lirva::app::core
