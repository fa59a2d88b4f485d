/*
 * Registers the common services in a container and checks what can be found there, what waits for
 * what, and how the player's hooks reach other services. The settings database comes from another
 * module, so a test that registers everything supplies it first, lets CommonDi add the rest and
 * waits until the container is ready. Channel traffic and asynchronous factories run on the Qt
 * event loop, which the helpers turn until a task or condition is done. Databases live in a
 * temporary folder and are closed before it is removed.
 */
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/cache_base/task_manager.h"
#include "app/services/cache_base/task_saver.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/di/common_di.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/recent_plays.h"
#include "cache/feature_databases.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "utils/qt_scheduler.h"
#include "utils/shared_completion.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::common::di {
namespace {

using base::di::ServiceContainer;

// The host's and the app's ends of the channels. The audio service asks the
// host end for the output volume as it starts; that call and its empty
// answer (nothing here handles the volume channel) land before the ends go,
// or the ask would wait for ever on an end that is gone.
struct ChannelEnds {
    // Joins the two ends, so that what the app sends arrives at the host end and the answers come
    // back.
    ChannelEnds() { toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd); }
    ~ChannelEnds() {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    ChannelEnds(const ChannelEnds &) = delete;
    ChannelEnds &operator=(const ChannelEnds &) = delete;

    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
};

// The registration in a container of its own, with the settings database it
// needs from another module.
class CommonDiTest : public ::testing::Test {
protected:
    // A null messenger stands for a start without the host's channels. The container can be used
    // only after the wait at the end, because the databases open asynchronously.
    void registerAll(toolkit::BinaryMessenger *messenger,
                     base::di::Environment environment = base::di::Environment::test) {
        // Copied into the factory below, which runs later than this line.
        const QString path = folder.path();
        container.registerSingletonAsync<cache::SettingsDriftManager>(
            [path]() -> QCoro::Task<std::shared_ptr<cache::SettingsDriftManager>> {
                co_return std::make_shared<cache::SettingsDriftManager>(
                    path, utils::QtScheduler::instance());
            });
        // This CommonDi is a temporary and is gone before the wait below, while the factories it
        // registered go on running in the container.
        CommonDi(messenger, folder.path()).registerServiceBaseScope(container, environment);
        test::runTask(container.allReady());
    }

    // Closes both databases while the folder still exists, since the members are destroyed only
    // after TearDown. Both are looked up in the container, so each test on this fixture has to
    // call registerAll.
    void TearDown() override {
        test::runTask(container.get<cache::SettingsDriftManager>()->close());
        test::runTask(CommonDi::taskCacheManager(container)->close());
    }

    // Declared before the container, so it is destroyed after it and the files outlast the
    // services that use them.
    QTemporaryDir folder;
    ServiceContainer container;
};

TEST_F(CommonDiTest, RegistersTheTaskQueueTheFacadeAndThePlayer) {
    ChannelEnds ends;
    registerAll(&ends.appEnd);
    EXPECT_NE(CommonDi::taskSaver(container), nullptr);
    EXPECT_NE(CommonDi::lirvaService(container), nullptr);
    EXPECT_NE(CommonDi::audioService(container), nullptr);
    EXPECT_NE(container.get<RecentPlays>(), nullptr);
    // Task managers are registered under a name, and the one found must carry that same name as
    // its task name.
    EXPECT_EQ(
        container.get<cache_base::TaskManager>(QStringLiteral("sync_rating_songs"))->taskName(),
        QStringLiteral("sync_rating_songs"));
}

TEST(CommonDiOrderTest, ThePlayerWaitsForTheFacadeWhichWaitsForTheSettingsDatabase) {
    QTemporaryDir folder;
    ServiceContainer container;
    // Acts as a gate: the settings database cannot open until the test completes it, which holds
    // the start-up at a known point.
    utils::SharedCompletion<bool> settingsOpen;
    const QString path = folder.path();
    container.registerSingletonAsync<cache::SettingsDriftManager>(
        [path, settingsOpen]() -> QCoro::Task<std::shared_ptr<cache::SettingsDriftManager>> {
            (void)co_await settingsOpen.waitAsync();
            co_return std::make_shared<cache::SettingsDriftManager>(path,
                                                                    utils::QtScheduler::instance());
        });
    ChannelEnds ends;
    CommonDi(&ends.appEnd, folder.path())
        .registerServiceBaseScope(container, base::di::Environment::test);
    const auto saver = base::di::ServiceKey::of<cache_base::TaskSaver>();
    const auto facade = base::di::ServiceKey::of<lirva::LirvaService>();
    const auto player = base::di::ServiceKey::of<AudioService>();
    // Waiting for the saver proves that it does not need the settings database. It also gives the
    // other factories a chance to run, so that the two checks for "not ready" below mean
    // something.
    ASSERT_TRUE(test::pumpUntil([&container, &saver]() { return container.isReady(saver); }));
    EXPECT_FALSE(container.isReady(facade));
    EXPECT_FALSE(container.isReady(player));
    // Opens the gate. The settings database, the facade and the player can now become ready in
    // turn.
    settingsOpen.complete(true);
    test::runTask(container.allReady());
    EXPECT_TRUE(container.isReady(facade));
    EXPECT_TRUE(container.isReady(player));
    // This test does not use the fixture, so it closes its databases itself before the folder
    // goes.
    test::runTask(container.get<cache::SettingsDriftManager>()->close());
    test::runTask(CommonDi::taskCacheManager(container)->close());
}

TEST_F(CommonDiTest, WithoutTheHostsChannelsThereIsNoPlayerService) {
    // Without a messenger the facade is still built, but the player is not registered at all, so
    // callers have to ask with isRegistered first.
    registerAll(nullptr);
    EXPECT_NE(CommonDi::lirvaService(container), nullptr);
    EXPECT_FALSE(container.isRegistered<AudioService>());
}

TEST_F(CommonDiTest, ASharedPlaylistNeedsASignedInOwner) {
    registerAll(nullptr);
    // The song has an id, an ISRC and a name, so the missing owner is what stops the share.
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("1");
    song->attributes.emplace();
    song->attributes->isrc = QStringLiteral("USRC1");
    song->attributes->name = QStringLiteral("A");
    try {
        (void)test::runTask(CommonDi::lirvaService(container)->getPlaylistShareUrl(
            QStringLiteral("Mix"), {song}, std::nullopt, QStringLiteral("us")));
        // Reached only when the call returns without throwing, which would mean that a link was
        // made for nobody.
        ADD_FAILURE() << "shared without an owner";
    } catch (const lirva::PlaylistShareError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Could not identify the playlist owner. Please try again."));
    }
}

// Records what reaches it.
class CommonDiTestRecents final : public RecentPlays {
public:
    void song(const QString &id) override { songs << id; }
    void album(const QString &id) override { albums << id; }
    void playlist(const QString &id) override { playlists << id; }
    // Kept apart by kind, so that a song passed on as an album or a playlist would leave this list
    // empty.
    QStringList songs;
    QStringList albums;
    QStringList playlists;
};

TEST(CommonDiHooksTest, TheRecentSongAndTheSubscriptionOfferReachTheirServices) {
    ServiceContainer container;
    auto recents = std::make_shared<CommonDiTestRecents>();
    // Registered before the hooks are used, because the recent-song hook delivers to the
    // RecentPlays held in this container.
    container.registerSingleton<RecentPlays>(recents);
    utils::VirtualScheduler scheduler;
    ChannelEnds ends;
    test::MusicChannelPeer peer(ends.hostEnd, scheduler);
    const AudioServiceHooks hooks = CommonDi::audioHooks(container, ends.appEnd);

    ASSERT_TRUE(hooks.recentSong);
    // Delivered directly, so the result can be read on the next line without turning the event
    // loop.
    hooks.recentSong(QStringLiteral("1440"));
    EXPECT_EQ(recents->songs, QStringList{QStringLiteral("1440")});

    ASSERT_TRUE(hooks.offerSubscription);
    hooks.offerSubscription();
    // The offer travels over the channel, so the event loop has to turn before the peer sees it.
    ASSERT_TRUE(test::pumpUntil([&peer]() { return !peer.calls().empty(); }));
    EXPECT_EQ(peer.methods(), QStringList{QStringLiteral("showAppleMusicSubscription")});
    // The arguments are an empty object and not null; the two checks together tell these apart.
    EXPECT_TRUE(peer.calls().front().arguments.is_object());
    EXPECT_TRUE(peer.calls().front().arguments.empty());
    peer.releasePending();
}

// setRepeat alone follows the configuration file's environment.
TEST(CommonDiConfigTest, RepeatIsNotSentWhenTheConfigurationIsATestOne) {
    struct Case {
        std::optional<base::di::Environment> configured;
        int sent;
    };
    // A test configuration sends nothing. A dev configuration sends the call once, and so does a
    // container without any AppSettings, so a missing configuration must not be taken for a test
    // one.
    for (const Case c : {Case{base::di::Environment::test, 0}, Case{base::di::Environment::dev, 1},
                         Case{std::nullopt, 1}}) {
        ServiceContainer own;
        // The third case skips this block, so the player is built with no AppSettings registered.
        if (c.configured) {
            base::config::AppConfig config;
            config.environment = *c.configured;
            own.registerSingleton(std::make_shared<base::config::AppSettings>(config));
        }
        QTemporaryDir dir;
        const QString path = dir.path();
        own.registerSingletonAsync<cache::SettingsDriftManager>(
            [path]() -> QCoro::Task<std::shared_ptr<cache::SettingsDriftManager>> {
                co_return std::make_shared<cache::SettingsDriftManager>(
                    path, utils::QtScheduler::instance());
            });
        utils::VirtualScheduler scheduler;
        ChannelEnds ends;
        test::MusicChannelPeer peer(ends.hostEnd, scheduler);
        // The start-up environment lets every other call through.
        CommonDi(&ends.appEnd, path).registerServiceBaseScope(own, base::di::Environment::dev);
        test::runTask(own.allReady());
        // The task must finish in all three cases, including the one in which nothing is sent; the
        // peer's count then shows the difference.
        test::runTask(CommonDi::audioService(own)->setRepeat(RepeatState::one));
        EXPECT_EQ(peer.count(QStringLiteral("setRepeat")), c.sent);
        // The player is shut down first, while the channel ends and the databases it was started
        // with are still there.
        CommonDi::audioService(own)->dispose();
        test::runTask(own.get<cache::SettingsDriftManager>()->close());
        test::runTask(CommonDi::taskCacheManager(own)->close());
    }
}

} // namespace
} // namespace lirva::app::services::common::di
