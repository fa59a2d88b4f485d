// The release feed as the app puts it together, over HTTP to the loopback
// fakes: the artist ratings, the artist and album providers and the feed.
#include "app/base/config/app_settings.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/artist_provider.h"
#include "app/core/main.h"
#include "app/discovery/feed_bloc.h"
#include "tests/app/core/finish_database_jobs.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

class FeedWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        Main::initialiseAssets();
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const QString config = home.filePath(QStringLiteral("config.json"));
        ASSERT_TRUE(fakes.writeConfiguration(config));
        qputenv(base::config::AppSettingsPersistent::kConfigFileVariable, config.toLocal8Bit());
        toolkit::BinaryMessenger::connectPeers(host, app);
        // The host's device identity, as the app asks for it at start.
        identity = std::make_unique<toolkit::MethodChannel>(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
        identity->setMethodCallHandler(
            [](const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
                responder->success(toolkit::Value{{"deviceId", "feed-device"}, {"token", nullptr}});
            });
        container.registerSingleton(
            std::shared_ptr<utils::Scheduler>(&scheduler, [](utils::Scheduler *) {}));
        configurator = test::runTask(Main::initDependencies(
            base::di::Environment::release, utils::LoggerDi::logger(QStringLiteral("main")), app,
            container));
    }

    void TearDown() override {
        // The albums the refresh fetched are still being written to the
        // cache now and then; their answers come on the loop, which turns no
        // more once the test ends.
        test_support::finishDatabaseJobs();
        container.tearDown();
        qunsetenv(base::config::AppSettingsPersistent::kConfigFileVariable);
        qputenv("HOME", oldHome);
    }

    QStringList shown(const app::discovery::FeedBloc &bloc) const {
        QStringList names;
        if (bloc.state().data()) {
            for (const apple::Album &album : bloc.state().data()->albums) {
                names.push_back(album.attributes ? album.attributes->name.value_or(QString())
                                                 : QString());
            }
        }
        return names;
    }

    QTemporaryDir home;
    QByteArray oldHome;
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    std::unique_ptr<toolkit::MethodChannel> identity;
    base::di::ServiceContainer container;
    std::shared_ptr<base::di::MainDIConfiguratorX> configurator;
};

// The feed was open (empty: no artist liked yet) when the user liked an
// artist; back on it, a refresh shows that artist's albums.
TEST_F(FeedWiringTest, AFeedShownBeforeALikeShowsTheArtistsAlbumsOnceRefreshed) {
    auto feed = std::make_shared<app::discovery::FeedBloc>(
        container.get<app::discovery::FeedProvider>(), &scheduler);
    feed->emplace<app::discovery::LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil([&feed]() { return !feed->state().isLoading(); }, scheduler));
    ASSERT_TRUE(feed->state().data().has_value());
    EXPECT_EQ(shown(*feed), QStringList());

    // "Harbor Lights", as the artist page's follow button likes it.
    test::runTask(
        container.get<catalogue::ArtistProvider>()->putRatingAsync(QStringLiteral("900000001"), 1));
    scheduler.advance(1000);
    const int version = feed->state().version();
    feed->emplace<app::discovery::LoadFeedEvent>();
    ASSERT_TRUE(test::pumpUntil(
        [&feed, version]() {
            return feed->state().version() > version && !feed->state().isLoading();
        },
        scheduler));
    EXPECT_FALSE(feed->state().error());
    EXPECT_EQ(shown(*feed), QStringList{QStringLiteral("Low Sun")});
}

} // namespace
} // namespace lirva::app::core
