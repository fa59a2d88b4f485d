#include "app/base/config/app_settings.h"
#include "app/base/deep_link/deep_link_opener.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/page_readiness.h"
#include "app/services/di/app_services_di.h"
#include "app/services/di/push_service_di.h"
#include "app/services/di/reporting_di.h"
#include "app/services/di/settings_di.h"
#include "app/services/push/push_messaging_service.h"
#include "app/services/push/push_presenter.h"
#include "app/services/push/push_transport.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/review_service.h"
#include "app/services/translate_service.h"
#include "bloc/error_analytics.h"
#include "tests/support/run_task.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::di {
namespace {

using base::di::Environment;
using base::di::ServiceContainer;

// Keeps the links instead of opening them and reports success for each one.
class RecordingDeepLinks final : public base::deep_link::DeepLinkOpener {
public:
    QCoro::Task<bool> processLinkAsync(QUrl uri) override {
        links.push_back(uri);
        co_return true;
    }
    std::vector<QUrl> links;
};

class RecordingBanners final : public push::PushBannerHost {
public:
    void showBanner(const push::PushModel &model, qint64) override {
        // A message without a title is recorded as an empty string, so every banner leaves one
        // entry.
        titles << model.title.value_or(QString());
    }
    QStringList titles;
};

struct Fixture {
    // The settings carry the environment and are registered ahead of the services, so it is
    // available when those are built. The wait at the end completes registrations that finish
    // asynchronously; a get before that could come too early.
    void registerCritical(Environment configEnvironment) {
        base::config::AppConfig config = base::config::AppConfig::empty();
        config.environment = configEnvironment;
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        CrashReportDi(dir.path()).registerCritical(container);
        AnalyticServiceDi(dir.path()).registerCritical(container);
        LocalizationDi(dir.path(), QStringLiteral("de_DE")).registerCritical(container);
        lirva::test::runTask(container.allReady());
    }
    // The folder is declared before the container and so is removed after it, when the services
    // writing there are gone.
    QTemporaryDir dir;
    ServiceContainer container;
};

TEST(ServicesDiTest, CriticalServicesReportIntoTheStateFolder) {
    Fixture f;
    f.registerCritical(Environment::release);
    auto analytics = f.container.get<reporting::AnalyticService>();
    EXPECT_TRUE(analytics->isActive());
    // Both types must lead to the same object, otherwise errors and ordinary events would go
    // through separate instances.
    EXPECT_EQ(f.container.get<bloc::ErrorAnalytics>().get(), analytics.get());
    // The system locale de_DE is reduced to its language, de.
    EXPECT_EQ(f.container.get<TranslateService>()->locale().toString(), QStringLiteral("de"));
    ASSERT_NE(f.container.get<TranslateService>()->localization(), nullptr);

    analytics->play();
    lirva::test::runTask(
        analytics->errorAsync(std::make_exception_ptr(std::logic_error("x")), QString()));
    EXPECT_TRUE(QFile::exists(f.dir.filePath(QStringLiteral("analytics.jsonl"))));
    EXPECT_TRUE(QFile::exists(f.dir.filePath(QStringLiteral("crash_reports.jsonl"))));
}

TEST(ServicesDiTest, AnalyticsIsInactiveOutsideReleaseAndStage) {
    Fixture f;
    f.registerCritical(Environment::dev);
    auto analytics = f.container.get<reporting::AnalyticService>();
    EXPECT_FALSE(analytics->isActive());
    analytics->play();
    // The event is dropped without even creating the file, so an inactive service leaves no trace
    // in the folder.
    EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("analytics.jsonl"))));
}

TEST(ServicesDiTest, PushHandlingIsWiredToTheRegisteredFeatures) {
    Fixture f;
    f.registerCritical(Environment::test);
    auto transport = std::make_shared<push::SimulatedPushTransport>();
    auto deepLinks = std::make_shared<RecordingDeepLinks>();
    auto banners = std::make_shared<RecordingBanners>();
    // The push services rely on the transport, link opener and banner host, so these are
    // registered before the push scope.
    f.container.registerSingleton<push::PushTransport>(transport);
    f.container.registerSingleton<base::deep_link::DeepLinkOpener>(deepLinks);
    f.container.registerSingleton<push::PushBannerHost>(banners);
    // Start-up registers the application's readiness before any scope runs.
    auto readiness = std::make_shared<base::navigation::PageReadiness>();
    f.container.registerSingleton(readiness);
    SettingsDi(f.dir.path()).registerServiceBaseScope(f.container, Environment::test);
    ReviewServiceDi().registerServiceBaseScope(f.container, Environment::test);
    PushServiceDi().registerServiceBaseScope(f.container, Environment::test);
    lirva::test::runTask(f.container.allReady());
    EXPECT_TRUE(f.container.get<push::PushMessagingService>()->isReady());

    push::PushMessage message;
    message.data = {{"link", "lirvaapp://settings"}};
    message.title = QStringLiteral("Hi");
    transport->deliverForeground(message);
    // The message has arrived, but its banner is held back until the pages are ready. Both marks
    // are set before the next check, which expects the banner exactly once.
    EXPECT_TRUE(banners->titles.isEmpty()) << "the banner waits for the pages";
    readiness->markAppPageReady();
    readiness->markHomePageReady();
    EXPECT_EQ(banners->titles, QStringList{QStringLiteral("Hi")});
    // The same message was delivered twice, but only opening it follows the link, hence one
    // recorded link.
    transport->deliverOpened(message);
    ASSERT_EQ(deepLinks->links.size(), 1U);
    EXPECT_EQ(transport->permissionRequests(), 0)
        << "no permission request in the test environment";
}

TEST(ServicesDiTest, ReviewServiceIsNewPerRequest) {
    Fixture f;
    f.registerCritical(Environment::dev);
    ReviewServiceDi().registerServiceBaseScope(f.container, Environment::dev);
    CurrentTimeServiceDi().registerServiceBaseScope(f.container, Environment::dev);
    // Both instances live until the comparison is done, so their addresses cannot match through
    // reused memory; different addresses mean two objects.
    EXPECT_NE(f.container.get<ReviewService>().get(), f.container.get<ReviewService>().get());
    // The container holds the clock as a pointer to a callable, which is dereferenced and then
    // called.
    EXPECT_TRUE((*f.container.get<CurrentTimeFunction>())().isValid());
}

} // namespace
} // namespace lirva::app::services::di
