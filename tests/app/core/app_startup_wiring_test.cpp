#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/core/config/app_settings.h"
#include "app/core/di/main_di_configurator.h"
#include "app/core/di/service_container.h"
#include "app/core/main.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/output_volume.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/shared_playback/shared_playback_di.h"
#include "app/shared_playback/shared_volume_controller.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

using services::common::AudioService;

// The host's end of "/volume/events": counts the app's subscriptions.
class StartupVolumeEvents final : public toolkit::StreamHandler {
public:
    std::optional<toolkit::MethodError> onListen(const toolkit::Value &,
                                                 std::shared_ptr<toolkit::EventSink>) override {
        ++listens;
        return std::nullopt;
    }
    std::optional<toolkit::MethodError> onCancel(const toolkit::Value &) override {
        return std::nullopt;
    }
    int listens = 0;
};

// The whole start-up as the program runs it (every delegate of the app, in
// its order, in the release environment) against the fake services on
// loopback ports and a scripted host at the other end of the messenger. Only
// the clock of the player's tick is the test's.
class AppStartupWiringTest : public ::testing::Test {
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
        qputenv(config::AppSettingsPersistent::kConfigFileVariable, config.toLocal8Bit());

        toolkit::BinaryMessenger::connectPeers(host, app);
        peer = std::make_unique<test::MusicChannelPeer>(host, scheduler);
        identity = std::make_unique<toolkit::MethodChannel>(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
        identity->setMethodCallHandler([](const toolkit::MethodCall &,
                                          std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->success(toolkit::Value{{"deviceId", "startup-device"}, {"token", nullptr}});
        });
        volumeEvents = std::make_shared<StartupVolumeEvents>();
        toolkit::EventChannel(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kVolumeEvents))
            .setStreamHandler(volumeEvents);

        container.registerSingleton(
            std::shared_ptr<utils::Scheduler>(&scheduler, [](utils::Scheduler *) {}));
        configurator = test::runTask(Main::initDependencies(
            di::Environment::release, utils::LoggerDi::logger(QStringLiteral("main")), app,
            container));
    }

    void TearDown() override {
        if (peer) {
            peer->releasePending();
        }
        container.tearDown();
        qunsetenv(config::AppSettingsPersistent::kConfigFileVariable);
        qputenv("HOME", oldHome);
    }

    [[nodiscard]] std::shared_ptr<AudioService> audio() { return container.get<AudioService>(); }

    [[nodiscard]] int backendCount(const QString &path) const {
        int count = 0;
        for (const QString &line : fakes.requestLog()) {
            count += line.contains(path) ? 1 : 0;
        }
        return count;
    }
    [[nodiscard]] bool backendSaw(const QString &path) const { return backendCount(path) > 0; }

    QTemporaryDir home;
    QByteArray oldHome;
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    std::unique_ptr<test::MusicChannelPeer> peer;
    std::unique_ptr<toolkit::MethodChannel> identity;
    std::shared_ptr<StartupVolumeEvents> volumeEvents;
    di::ServiceContainer container;
    std::shared_ptr<di::MainDIConfiguratorX> configurator;
};

// One row per connection the composition root makes; a piece that is built
// but left unconnected shows up here by name.
struct RootConnection {
    const char *name;
    std::function<bool(di::ServiceContainer &)> connected;
};

bool audioHas(di::ServiceContainer &c, bool (*has)(const services::common::AudioServiceHooks &)) {
    return c.isRegistered<AudioService>() && has(c.get<AudioService>()->hooks());
}

const std::vector<RootConnection> &rootConnections() {
    using Hooks = services::common::AudioServiceHooks;
    static const std::vector<RootConnection> rows{
        {"audio: analytics",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.analytics); });
         }},
        {"audio: recent song",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.recentSong); });
         }},
        {"audio: songs by id",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.songsById); });
         }},
        {"audio: statistic post",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.postStatistic); });
         }},
        {"audio: subscription offer",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.offerSubscription); });
         }},
        {"audio: storefront",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.storefront); });
         }},
        {"audio: slider changed",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.sliderChanged); });
         }},
        {"audio: slider tick",
         [](di::ServiceContainer &c) {
             return audioHas(c, [](const Hooks &h) { return bool(h.sliderTick); });
         }},
        {"audio: current-play link",
         [](di::ServiceContainer &c) {
             return c.isRegistered<AudioService>() && c.get<AudioService>()->hasPlaybackLink();
         }},
        {"audio: output volume started",
         [](di::ServiceContainer &c) {
             return c.isRegistered<AudioService>() &&
                    c.get<AudioService>()->outputVolume() != nullptr &&
                    c.get<AudioService>()->outputVolume()->isSubscribed();
         }},
        {"current play: storefront",
         [](di::ServiceContainer &c) { return bool(playback::currentPlayBlocDeps(c).storefront); }},
        {"current play: account id",
         [](di::ServiceContainer &c) { return bool(playback::currentPlayBlocDeps(c).accountId); }},
        {"current play: settings",
         [](di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return bool(deps.boolSetting) && deps.playback.settings != nullptr;
         }},
        {"current play: listening rules",
         [](di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return deps.playback.songs != nullptr && bool(deps.continuity.canPlaySong) &&
                    bool(deps.continuity.allLoved);
         }},
        {"current play: recents",
         [](di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return bool(deps.playback.playlistRecent) && bool(deps.playback.albumRecent);
         }},
        {"current play: song side",
         [](di::ServiceContainer &c) {
             const auto deps = playback::currentPlayBlocDeps(c);
             return deps.playback.artists != nullptr && bool(deps.fillSong) &&
                    bool(deps.continuity.refreshSong) && bool(deps.continuity.personalRating) &&
                    bool(deps.continuity.knownIsrcKeys) && bool(deps.continuity.publishNowPlaying);
         }},
        {"current play: only new",
         [](di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.onlyNew);
         }},
        {"current play: stored shuffle",
         [](di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.shuffle);
         }},
        {"current play: song station",
         [](di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.songStation);
         }},
        {"current play: infinite playback setting",
         [](di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).continuity.setInfinitePlayback);
         }},
        {"known songs: saved set and backend list",
         [](di::ServiceContainer &c) {
             if (!c.isRegistered<catalogue::SongProvider>() ||
                 !c.isRegistered<catalogue::ListenedSongsSource>()) {
                 return false;
             }
             const auto &deps = c.get<catalogue::SongProvider>()->known().deps();
             return deps.settings != nullptr && bool(deps.listenedIsrcs);
         }},
        {"realtime tokens: the backend's one auth service",
         [](di::ServiceContainer &c) {
             using services::network::RealtimeTokenSource;
             return c.isRegistered<RealtimeTokenSource>() &&
                    c.get<RealtimeTokenSource>().get() ==
                        static_cast<RealtimeTokenSource *>(
                            auth::lirva::AuthLirvaDi::service(c).get());
         }},
        {"current play: slider",
         [](di::ServiceContainer &c) {
             return bool(playback::currentPlayBlocDeps(c).playback.sliderChanged);
         }},
        {"shared playback: volume row over the started volume sync",
         [](di::ServiceContainer &c) {
             if (!c.isRegistered<services::common::SharedVolumeController>()) {
                 return false;
             }
             const auto volume = shared_playback::SharedPlaybackDi::volume(c);
             return volume && volume->isStarted() &&
                    c.get<services::common::SharedVolumeController>().get() == volume.get();
         }},
    };
    return rows;
}

TEST_F(AppStartupWiringTest, EveryConnectionOfTheRootIsMade) {
    QStringList missing;
    for (const RootConnection &row : rootConnections()) {
        if (!row.connected(container)) {
            missing << QString::fromLatin1(row.name);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AppStartupWiringTest, TheOutputVolumeListensToTheHostFromStartUp) {
    EXPECT_EQ(volumeEvents->listens, 1);
}

TEST_F(AppStartupWiringTest, ThirtySecondsOfPlayingPostOneListeningStatistic) {
    const std::shared_ptr<AudioService> player = audio();
    player->listen();
    ASSERT_TRUE(test::pumpUntil([this]() { return peer->hasListener(); }, scheduler));
    (void)test::runTaskAdvancing(player->playAsync({QStringLiteral("700000001")}), scheduler);
    // As the desktop host does, "playing" comes at once, while the app lets
    // the new queue settle for a second, and not again.
    peer->setPlaying(true);
    ASSERT_TRUE(test::pumpUntil(
        [this]() {
            return peer->timeline().contains(QStringLiteral("< MPMusicPlaybackStatePlaying"));
        },
        scheduler));
    EXPECT_TRUE(player->isUpdatingPlay());
    scheduler.advance(1'000);
    ASSERT_TRUE(test::pumpUntil([&player]() { return player->isPlaying(); }, scheduler));
    // The now-playing read of the held state.
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return peer->count(QStringLiteral("nowPlayingInfo")) >= 1; }, scheduler))
        << peer->timeline().join(QLatin1Char(' ')).toStdString();
    const QString statistic = QStringLiteral("songs/statistic/add");
    for (int second = 0; second < 29; ++second) {
        scheduler.advance(1'000);
    }
    // The statistic is asked for on the thirtieth tick, not before.
    EXPECT_EQ(player->tickCount(), 29);
    EXPECT_FALSE(backendSaw(statistic));
    scheduler.advance(1'000);
    EXPECT_TRUE(test::pumpUntil([this, &statistic]() { return backendSaw(statistic); }, scheduler));
    EXPECT_EQ(backendCount(statistic), 1);
    // The synced song's own lookup ends before the services go.
    const auto bloc = container.get<playback::CurrentPlayBloc>();
    EXPECT_TRUE(test::pumpUntil(
        [&bloc]() {
            return bloc->handledCount(QStringLiteral("NativeSongLoadedCurrentPlayEvent")) >= 1 &&
                   bloc->runningHandlers() == 0;
        },
        scheduler));
}

TEST_F(AppStartupWiringTest, PlayerStatesGoToTheSelectedDevicesBloc) {
    const auto primary = container.get<playback::CurrentPlayBloc>();
    const auto speaker =
        playback::CurrentPlayDi::deviceRegistry(container)->activate(QStringLiteral("speaker"));
    audio()->listen();
    ASSERT_TRUE(test::pumpUntil([this]() { return peer->hasListener(); }, scheduler));
    peer->setPlaying(true);
    const QString event = QStringLiteral("SetPlayerStateTypeCurrentPlayEvent");
    EXPECT_TRUE(test::pumpUntil([&speaker, &event]() { return speaker->handledCount(event) == 1; },
                                scheduler));
    EXPECT_EQ(primary->handledCount(event), 0);
}

TEST_F(AppStartupWiringTest, TheStoredShuffleReachesTheNativeSync) {
    const auto deps = playback::currentPlayBlocDeps(container);
    ASSERT_TRUE(deps.continuity.shuffle);
    EXPECT_EQ(test::runTask(deps.continuity.shuffle()), services::common::ShuffleState::none);
    container.get<services::settings::SettingsService>()->setShuffle(1);
    EXPECT_EQ(test::runTask(deps.continuity.shuffle()), services::common::ShuffleState::shuffle);
}

TEST_F(AppStartupWiringTest, OnlyNewLeavesOutTheSongsListenedBefore) {
    const auto settings = container.get<services::settings::SettingsStore>();
    settings->setRecentSongs({QStringLiteral("QZFKE2400001")});
    settings->setOnlyNew(true);
    const auto provider = container.get<catalogue::SongProvider>();
    test::runTask(provider->loadRecentsAsync());
    EXPECT_TRUE(backendSaw(QStringLiteral("songs/recent/isrcs")));
    EXPECT_EQ(container.get<catalogue::SongStore>()->recents(),
              QSet<QString>{QStringLiteral("QZFKE2400001")});
    EXPECT_EQ(provider->recents(), 1);

    // Two songs of the user's own storefront, the first one listened to.
    const QString storefront = container.get<auth::AuthStoreReader>()->storeFront();
    std::vector<apple::SongPtr> songs;
    for (const char *isrc : {"QZFKE2400001", "QZFKE2400002"}) {
        const std::string id = std::string("id-") + isrc;
        const apple::Json map = {{"id", id},
                                 {"type", "songs"},
                                 {"attributes",
                                  {{"name", "Song"},
                                   {"artistName", "Artist"},
                                   {"isrc", isrc},
                                   {"playParams", {{"id", id}, {"kind", "song"}}}}}};
        apple::ReadContext context;
        context.currentStoreFront = storefront;
        context.userStoreFront = storefront;
        songs.push_back(apple::Song::fromMap(map, context));
        songs.back()->loadedIsrc = apple::LoadedState::loaded;
    }
    const auto rules = container.get<playback::CurrentPlayListeningRules>();
    EXPECT_FALSE(rules->canPlaySong(songs[0], false, false));
    EXPECT_TRUE(rules->canPlaySong(songs[1], false, false));
}

struct StartupImport {
    bool done = false;
    std::optional<services::network::PlaylistSpotify> playlist;
};

QCoro::Task<void>
startupImport(std::shared_ptr<services::network::PlaylistSpotifyHttpsService> service, QString id,
              std::shared_ptr<StartupImport> result) {
    result->playlist = co_await service->getPlaylistSpotifyRequest(std::move(id));
    result->done = true;
}

TEST_F(AppStartupWiringTest, AQueuedImportListensWithTheBackendsRealtimeTokens) {
    fakes.setImportDelayMs(-1);
    auto result = std::make_shared<StartupImport>();
    QCoro::Task<void> running =
        startupImport(container.get<services::network::PlaylistSpotifyHttpsService>(
                          QStringLiteral("PlaylistSpotifyHttpsDi")),
                      QStringLiteral("37i9dQZF1DXqueued01"), result);
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return fakes.realtime().received().subscribes.size() == 1; }, scheduler));
    EXPECT_EQ(fakes.realtime().received().connects[0].token(), "fake-connection");
    EXPECT_EQ(fakes.realtime().received().subscribes[0].token(), "fake-subscription");
    EXPECT_EQ(backendCount(QStringLiteral("auth/ws/connect")), 2);
    fakes.finishImport(QStringLiteral("37i9dQZF1DXqueued01"));
    ASSERT_TRUE(test::pumpUntil([result]() { return result->done; }, scheduler));
    EXPECT_TRUE(result->playlist.has_value());
}

} // namespace
} // namespace lirva::app::core
