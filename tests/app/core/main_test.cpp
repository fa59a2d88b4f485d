/*
 * Runs application start-up on a virtual clock and checks what the window shows at each step.
 * Start-up runs the dependency task it is given while a splash is up, then swaps in the app shell
 * once both the task and the splash's minimum time are over; a failure before that puts an error
 * text in the window instead. One fixture replaces the dependency step with small coroutines to
 * control its duration, its failure and the links waiting for it. The other runs the real step
 * against a pair of connected messengers, where the test plays the host.
 */
#include "app/base/config/app_settings.h"
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/deep_link_di.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/core/main.h"
#include "app/screens/splash/splash_page.h"
#include "app/screens/unknown/unknown_page.h"
#include "app/services/common/play_control_service.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/update/updater_service.h"
#include "router/router_view.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "toolkit/view_controller.h"
#include "utils/image_cache.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include "tests/app/core/finish_database_jobs.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "tests/utils/log_capture.h"

#include <QtCore/QStandardPaths>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

// The coroutine keeps the pointers across its suspension, so the scheduler and the container have
// to outlive the wait. Navigation is registered before the sleep and is therefore in the container
// while the splash still shows.
QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
dependenciesTaking(utils::VirtualScheduler *scheduler, qint64 ms,
                   base::di::ServiceContainer *container) {
    base::navigation::NavigationDi().registerScreenBaseScope(*container);
    co_await scheduler->sleepAsync(ms);
    co_return std::shared_ptr<base::di::MainDIConfiguratorX>{};
}

// The pieces of start-up a link passes through: the readiness start-up
// registers, the pages and the deep-link service listening to `incoming`.
QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
dependenciesListeningTo(utils::VirtualScheduler *scheduler, base::di::ServiceContainer *container,
                        base::deep_link::IncomingLinks *incoming) {
    base::navigation::NavigationDi().registerScreenBaseScope(*container);
    container->registerSingleton(std::make_shared<base::navigation::PageReadiness>());
    base::deep_link::DeepLinkDi(*incoming, *scheduler)
        .registerServiceBaseScope(*container, base::di::Environment::release);
    // Nothing is awaited here, so the dependencies are finished in the turn they were started, and
    // the splash's minimum time alone decides when the app appears.
    co_return std::shared_ptr<base::di::MainDIConfiguratorX>{};
}

QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
failingDependencies(utils::VirtualScheduler *scheduler) {
    // The sleep makes the failure surface from a resumed coroutine at 100 ms and not out of the
    // call that starts the app.
    co_await scheduler->sleepAsync(100);
    throw std::runtime_error("no device id");
}

// Start-up keeps process-wide state, so the fixture resets it on both sides of a test. The options
// point at the fixture's own scheduler and container, which lets a test move time and look into
// the container afterwards.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Main::resetForTests();
        controller.resize(375, 812);
    }
    void TearDown() override {
        // The error handler is global and would otherwise outlive the test. It is cleared while
        // the window and the container still exist, since a fixture's members are destroyed after
        // its tear-down.
        utils::setUncaughtErrorHandler({});
        Main::resetForTests();
    }
    // Builds options whose dependency step takes the given virtual milliseconds. The lambda holds
    // the fixture's address, so the options must not be used beyond the test.
    MainOptions options(qint64 dependencyMs) {
        MainOptions o;
        o.scheduler = &scheduler;
        o.container = &container;
        o.singleInstance = false;
        o.initDependencies = [this, dependencyMs]() {
            return dependenciesTaking(&scheduler, dependencyMs, &container);
        };
        return o;
    }
    bool splashShown() const {
        return qobject_cast<screens::splash::SplashPage *>(controller.rootView()) != nullptr;
    }
    bool appShellShown() const {
        return controller.rootView() != nullptr &&
               controller.rootView()->objectName() == QStringLiteral("appShell");
    }

    toolkit::ViewController controller;
    utils::VirtualScheduler scheduler;
    base::di::ServiceContainer container;
};

TEST_F(StartupTest, QuickDependenciesStillKeepTheSplashFor1400Ms) {
    Main::start(controller.appMessenger(), controller, options(200));
    EXPECT_TRUE(splashShown());
    // The dependencies end at 200 ms and the app counts as shown from then on, although the splash
    // stays in the window. A further 1199 ms make 1399, still splash; the next one makes 1400 and
    // brings the shell.
    scheduler.advance(200);
    EXPECT_TRUE(Main::isAppShown());
    EXPECT_EQ(utils::ImageCache::instance().maximumSize(), 100);
    // 300 MiB: 300 × 1024 × 1024 = 314,572,800 bytes.
    EXPECT_EQ(utils::ImageCache::instance().maximumSizeBytes(), 314'572'800);
    scheduler.advance(1199);
    EXPECT_TRUE(splashShown());
    scheduler.advance(1);
    ASSERT_TRUE(appShellShown());
    // The default resolver routes to the intro page, whose screen is not
    // built yet: the not-found page stands in.
    auto *view = controller.rootView()->findChild<router::RouterView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageKeys().size(), 1);
    EXPECT_NE(qobject_cast<screens::unknown::UnknownPage *>(view->topPage()), nullptr);
    EXPECT_EQ(base::navigation::NavigationDi::homeI(container)->currentConfiguration().location(),
              QStringLiteral("/intro"));
    controller.show();
    EXPECT_FALSE(test::saveScreenshot(controller, QStringLiteral("startup_intro")).isEmpty());
}

TEST_F(StartupTest, SlowDependenciesShowTheAppRightAfterThey) {
    Main::start(controller.appMessenger(), controller, options(3000));
    // The splash's 1400 ms are long over here. The two waits overlap and do not add up: the shell
    // comes at 3000 ms, not at 4400.
    scheduler.advance(2999);
    EXPECT_TRUE(splashShown());
    EXPECT_FALSE(Main::isAppShown());
    scheduler.advance(1);
    EXPECT_TRUE(Main::isAppShown());
    EXPECT_TRUE(appShellShown());
}

TEST_F(StartupTest, LinkOfTheLaunchIsRoutedOnceTheAppIsShown) {
    base::deep_link::IncomingLinks incoming;
    // Delivered before anything subscribes, so the link has to be kept until the service
    // registered by the dependency step takes it.
    incoming.deliver(QUrl(QStringLiteral("lirvaapp://open/settings")));
    MainOptions o = options(0);
    o.initDependencies = [this, &incoming]() {
        return dependenciesListeningTo(&scheduler, &container, &incoming);
    };
    Main::start(controller.appMessenger(), controller, std::move(o));
    const auto routedNames = [this]() {
        QStringList names;
        const auto &pages = base::navigation::NavigationDi::homeI(container)->pages();
        // The page list is optional; without one, an empty list is read, so the check before the
        // app is shown works as well.
        for (const auto &page : pages.value_or(std::vector<router::RoutePage>{})) {
            names << page.name;
        }
        return names;
    };
    // The test does not mark the pages ready itself. The link must stay unrouted through 1399 ms
    // and be the last page as soon as the shell is up at 1400.
    scheduler.advance(1399);
    EXPECT_FALSE(routedNames().contains(QStringLiteral("SettingsPage")));
    scheduler.advance(1);
    ASSERT_TRUE(appShellShown());
    EXPECT_EQ(routedNames().back(), QStringLiteral("SettingsPage"));
}

TEST_F(StartupTest, ErrorBeforeTheAppIsShownReplacesTheScreen) {
    MainOptions o = options(0);
    o.initDependencies = [this]() { return failingDependencies(&scheduler); };
    Main::start(controller.appMessenger(), controller, std::move(o));
    scheduler.advance(100);
    auto *label = controller.rootView()->findChild<QLabel *>(QStringLiteral("errorText"));
    ASSERT_NE(label, nullptr);
    // The message and the closing space are checked but not the trace between them, whose text is
    // not fixed.
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("error no device id stackTrace ")));
    EXPECT_TRUE(label->text().endsWith(QLatin1Char(' ')));
    EXPECT_FALSE(Main::isAppShown());
    // The splash's time passing later changes nothing.
    scheduler.advance(2000);
    EXPECT_NE(controller.rootView()->findChild<QLabel *>(QStringLiteral("errorText")), nullptr);
}

TEST_F(StartupTest, ErrorAfterTheAppIsShownIsOnlyLogged) {
    test::LogCapture logs;
    Main::start(controller.appMessenger(), controller, options(0));
    scheduler.advance(1400);
    ASSERT_TRUE(appShellShown());
    QWidget *shown = controller.rootView();
    utils::reportUncaughtError(std::make_exception_ptr(std::runtime_error("late")),
                               QStringLiteral("trace"));
    // The same widget pointer shows that the error screen did not replace the running app; the
    // error appears as the last log entry, at critical level.
    EXPECT_EQ(controller.rootView(), shown);
    const auto entries = logs.entriesOf(QStringLiteral("main"));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().record.message, QStringLiteral("late"));
    EXPECT_EQ(entries.back().record.tag, QStringLiteral("Main"));
    EXPECT_EQ(entries.back().record.call, utils::LogCall::critical);
}

// The shipped configuration has "main" at debug: the levels are read before
// start-up writes its first line, so that line is not dropped.
TEST_F(StartupTest, FirstLineIsWrittenAtTheConfiguredLevel) {
    test::LogCapture logs; // forgets any configuration read before
    Main::start(controller.appMessenger(), controller, options(0));
    scheduler.advance(1400); // start-up runs to its end
    ASSERT_TRUE(appShellShown());
    const auto entries = logs.entriesOf(QStringLiteral("main"));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().record.message, QStringLiteral("Start app"));
    EXPECT_EQ(entries.front().record.call, utils::LogCall::debug);
    EXPECT_EQ(entries.front().record.tag, QStringLiteral("Main"));
    EXPECT_EQ(entries.front().level, utils::LogLevel::debug);
}

TEST(Main, ErrorScreenTextHasTheFixedFrame) {
    EXPECT_EQ(Main::errorScreenText("boom", "#0 main"),
              QStringLiteral("error boom stackTrace #0 main "));
}

TEST(SplashPage, CompletesOnlyAfterTheMinimumTime) {
    utils::VirtualScheduler scheduler;
    // The minimum time counts from this call, so it comes before asking for the completion.
    screens::splash::SplashPage::beginTransition(&scheduler);
    const auto completed = screens::splash::SplashPage::completed();
    scheduler.advance(1399);
    EXPECT_FALSE(completed.isCompleted());
    scheduler.advance(1);
    EXPECT_TRUE(completed.isCompleted());
}

// The real dependency step, with the shipped configuration.
class DependenciesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        Main::initialiseAssets();
        // Joins the two ends: what start-up sends through the app side arrives at the host side,
        // where a test may install a handler or leave the host silent.
        toolkit::BinaryMessenger::connectPeers(host, app);
    }

    // The listening filters' first reads may still be on the database's
    // workers when a test ends.
    void TearDown() override { test_support::finishDatabaseJobs(); }

    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    base::di::ServiceContainer container;
};

TEST_F(DependenciesTest, TestEnvironmentRunsEveryScopeWithoutTheHostIdentity) {
    const auto configurator = test::runTask(
        Main::initDependencies(base::di::Environment::test,
                               utils::LoggerDi::logger(QStringLiteral("main")), app, container));
    // No identity handler is installed on the host, so this id cannot have come from there.
    EXPECT_EQ(configurator->udid(), QStringLiteral("test"));
    // One object is registered under two types, and both lookups have to return it.
    EXPECT_EQ(base::di::MainDIConfiguratorX::instance(container), configurator);
    EXPECT_EQ(base::di::MainDIConfigurator::instance(container), configurator);
    EXPECT_TRUE(configurator->isServiceBaseConfigured());
    EXPECT_TRUE(configurator->isScreenBaseConfigured());
    EXPECT_TRUE(configurator->isUserScopePushed());
    // The environment passed in and the one held by the configuration are separate values: this
    // run is a test run, yet the configuration says release.
    EXPECT_EQ(container.get<base::config::AppConfig>()->environment,
              base::di::Environment::release);
    EXPECT_EQ(container.get<base::config::AppConfig>()->appleApi.domain,
              QStringLiteral("api.music.apple.com"));
    // In the test environment the service exists without listening for incoming links, so a test
    // has to hand it links directly.
    EXPECT_FALSE(base::deep_link::DeepLinkDi::deepLink(container)->isSubscribed());
    EXPECT_NE(base::navigation::NavigationDi::homeI(container), nullptr);
    EXPECT_FALSE(services::update::UpdaterService::instance().isActive());
    // The backend services and the providers they look up by name are all
    // there, and playback can be asked to play.
    EXPECT_TRUE(container.isRegistered<services::network::CatalogAppleHttpsService>(
        QStringLiteral("_catalogAppleHttpsService")));
    using services::network::AuthProviderBase;
    for (const char *provider :
         {AuthProviderBase::kAuthAppleProvider, AuthProviderBase::kAuthLirvaProvider,
          AuthProviderBase::kAuthSpotifyProvider}) {
        EXPECT_TRUE(container.isRegistered<AuthProviderBase>(QString::fromLatin1(provider)))
            << provider;
    }
    EXPECT_TRUE(container.isRegistered<services::common::PlayControlService>());
}

TEST_F(DependenciesTest, LinksWaitForTheOneReadinessAndKeepToTheShippedWebHosts) {
    (void)test::runTask(Main::initDependencies(base::di::Environment::test,
                                               utils::LoggerDi::logger(QStringLiteral("main")), app,
                                               container));
    // This must be the very object the link service waits on. Were there a second one, the marks
    // below would not release the links processed afterwards.
    const auto readiness = container.get<base::navigation::PageReadiness>();
    readiness->markAppPageReady();
    readiness->markHomePageReady();
    const auto link = base::deep_link::DeepLinkDi::deepLink(container);
    EXPECT_FALSE(
        test::runTask(link->processLink(QUrl(QStringLiteral("https://any.host/settings")))));
    EXPECT_TRUE(
        test::runTask(link->processLink(QUrl(QStringLiteral("https://www.lirva.app/settings")))));
    EXPECT_EQ(base::navigation::NavigationDi::homeI(container)->pages()->back().name,
              QStringLiteral("SettingsPage"));
}

TEST_F(DependenciesTest, ReleaseTakesTheDeviceIdFromTheHost) {
    toolkit::MethodChannel identity(
        host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    // Set before the dependencies are initialised, because the release environment asks for the
    // identity during that step. The null token shows that a device id alone is enough.
    identity.setMethodCallHandler(
        [](const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->success(toolkit::Value{{"deviceId", "host-device"}, {"token", nullptr}});
        });
    const auto configurator = test::runTask(
        Main::initDependencies(base::di::Environment::release,
                               utils::LoggerDi::logger(QStringLiteral("main")), app, container));
    EXPECT_EQ(configurator->udid(), QStringLiteral("host-device"));
}

TEST_F(DependenciesTest, HostWithoutIdentityFailsStartUp) {
    EXPECT_ANY_THROW(test::runTask(
        Main::initDependencies(base::di::Environment::release,
                               utils::LoggerDi::logger(QStringLiteral("main")), app, container)));
    // The failure comes before the configurator is registered, so the container does not offer a
    // half-built one.
    EXPECT_FALSE(container.isRegistered<base::di::MainDIConfigurator>());
}

} // namespace
} // namespace lirva::app::core
