// A long queue played to its end by the real host dispatcher and the
// simulated player: the bloc tops the host's queue up as songs end, and every
// song plays once, in order.
#include "app/services/common/audio_service.h"
#include "host/music/music_channel_handler.h"
#include "host/music/player_channel_event_handler.h"
#include "host/platform/bundle_info.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/simulated_music_player.h"
#include "tests/app/screens/current_play/current_play_continuity_rig.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <gtest/gtest.h>

namespace lirva::app::screens::current_play::rig {
namespace {

namespace platform = host::platform;

// Refuses each request it gets: no URL can be opened, no application has a location, and opening
// one fails. A music call that asks for another application is therefore turned down inside the
// test.
class HostReplenishOpener final : public platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &) const override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    [[nodiscard]] std::optional<QString> applicationLocation(const QString &) const override {
        return std::nullopt;
    }
    // The coroutine awaits nothing, so its task is already finished when the caller receives it
    // and needs no turn of the scheduler.
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString) override { co_return false; }
};

// Answers the direct status query and the asynchronous request alike, so the handler sees the same
// permission whichever way it asks. Both must agree for the run to get as far as playing.
class HostReplenishAuthorization final : public platform::MusicAuthorization {
public:
    [[nodiscard]] platform::AuthorizationStatus status() const override {
        return platform::AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<platform::AuthorizationStatus> requestAsync() override {
        co_return platform::AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override { co_return true; }
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString) override { co_return QString(); }
};

// The app side (audio service and bloc) and the host side (channel handler and simulated player)
// talk only through a pair of connected messengers, all on one virtual clock. The test seeds the
// bloc with 60 songs, sends the first 25 ids itself, then lets time pass while noting what the
// player plays.
TEST(CurrentPlayHostReplenish, ASixtySongQueuePlaysToItsEndOnTheSimulatedPlayer) {
    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    platform::SimulatedMusicPlayer player{scheduler};
    platform::InMemoryMusicCatalog catalog;
    HostReplenishAuthorization authorization;
    HostReplenishOpener opener;
    const platform::BundleInfo bundleInfo = platform::BundleInfo::desktopDefaults();
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    // One catalog object fills both catalog slots. It is still empty here; the loop below adds the
    // songs before any play call is made.
    host::music::MusicChannelHandler handler(host::music::MusicPlatform{
        player,
        host::music::MusicServices{catalog, catalog, authorization},
        opener,
        bundleInfo,
        scheduler,
        host::music::SubscriptionOfferSettings{QStringLiteral("music.example.com"),
                                               QStringLiteral("campaign")},
    });
    toolkit::MethodChannel hostMusic(
        hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
    // The result comes through a callback, possibly after this lambda has returned, so the inner
    // lambda holds its own share of the responder. The music handler is captured by reference,
    // which is why the call handler is cleared at the end of the test.
    hostMusic.setMethodCallHandler([&handler](const toolkit::MethodCall &call,
                                              std::shared_ptr<toolkit::MethodResponder> responder) {
        handler.handleMusicCall(
            call, [responder](const toolkit::MethodResult &result) { responder->respond(result); });
    });
    toolkit::EventChannel hostPlayer(
        hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer));
    hostPlayer.setStreamHandler(handler.playerEventHandler());

    std::vector<apple::SongPtr> songs;
    QStringList ids;
    // Each song goes into the host catalog and the app's list under the same id and isrc; for i =
    // 7 these are "h7" and "USH7". The ids list keeps the expected order for the final checks.
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("h") + QString::number(i);
        platform::Song song;
        song.id = id;
        song.title = QStringLiteral("Song ") + id;
        song.artistName = QStringLiteral("Artist");
        song.albumTitle = QStringLiteral("Album");
        song.isrc = QStringLiteral("US") + id.toUpper();
        song.durationSeconds = 20.0;
        catalog.addSong(song);
        songs.push_back(rigSong(id, *song.isrc));
        ids << id;
    }

    services::common::AudioService audio(
        appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("hostReplenish")), {});
    CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.audio = &audio;
    deps.manager = &manager;
    auto bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
    // The link runs both ways: the bloc reaches the service through its deps, and the service
    // reaches the bloc through this pointer. It is set before listening starts, so the first
    // player events already find the bloc.
    audio.setPlaybackLink(bloc.get());
    audio.listen();
    // Work done in one round may queue more work, so one pass is not enough. The fixed 16 rounds
    // also keep a chain that requeues itself from hanging the test.
    const auto pump = [&scheduler]() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    };
    // Moves the clock in 10 ms steps and samples after each one, so a 20-second song is seen about
    // 2,000 times and a song change cannot slip by between samples.
    const auto run = [&](qint64 ms, const std::function<void()> &each) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
            each();
        }
    };
    pump();

    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(QStringLiteral("Queue"),
                                              CurrentPlayModel::Args{.current = 0, .songs = songs});
    model.playerStateType = PlayerStateType::play;
    model.repeatState = RepeatState::none;
    // Must match the number of ids sent below: the model knows all 60 songs, but 25 count as
    // loaded, which leaves 35 for the bloc to send.
    model.loadedSongsCount = 25;
    bloc->add(std::make_shared<RigSeedEvent>(model));
    std::vector<QString> first(ids.begin(), ids.begin() + 25);
    // The lambda object is gone once this statement ends, so the coroutine takes the service and
    // the ids as parameters, which live in its own frame, instead of captures.
    auto started = [](services::common::AudioService *service,
                      std::vector<QString> sent) -> QCoro::Task<void> {
        auto play = service->playAsync(std::move(sent));
        (void)co_await std::move(play);
    }(&audio, first);

    QStringList heard;
    // Records an id when it differs from the last one heard: samples h0, h0, h1 give h0, h1. A
    // song that came back later would be added again and break the comparison with ids.
    const auto listen = [&player, &heard]() {
        const auto entry = player.currentEntry();
        const QString id = entry ? entry->itemId().value_or(QString()) : QString();
        if (!id.isEmpty() && (heard.isEmpty() || heard.back() != id)) {
            heard << id;
        }
    };
    // 60 songs of 20,000 ms make 1,200,000 ms; the extra 30,000 ms leaves room for the start and
    // for gaps between songs.
    run(60 * 20'000 + 30'000, listen);
    ASSERT_TRUE(started.isReady());

    EXPECT_EQ(heard, ids);
    QStringList queued;
    // Played entries stay in the player's list, so it must equal all 60 ids. A batch sent twice or
    // a lost song would show here.
    for (const auto &entry : player.entries()) {
        queued << entry.itemId().value_or(QString());
    }
    EXPECT_EQ(queued, ids);
    EXPECT_EQ(bloc->state().data()->loadedSongsCount, 60);
    EXPECT_EQ(bloc->state().data()->currentPlayModel->current(), 59);
    EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    EXPECT_LE(bloc->maxRunningHandlers(), 1);

    // Teardown order matters. The service stops first and hung calls are released, then closing
    // the bloc needs a pump to finish. The service's raw pointer to the bloc is cleared before the
    // bloc is destroyed, and the host callbacks go before the handler they refer to.
    audio.dispose();
    player.releaseHungCalls();
    auto closing = bloc->closeAsync();
    pump();
    audio.setPlaybackLink(nullptr);
    bloc.reset();
    hostMusic.clearMethodCallHandler();
    hostPlayer.setStreamHandler(nullptr);
    pump();
}

} // namespace
} // namespace lirva::app::screens::current_play::rig
