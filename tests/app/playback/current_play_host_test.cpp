// The bloc and the playback services against the real host dispatcher with
// the simulated player, through the toolkit messenger: the same road a queue
// takes in the app, so the scriptable peer and the host cannot drift apart.
#include "app/services/common/audio_service.h"
#include "host/platform/music_item.h"
#include "host/platform/music_player.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

namespace platform = host::platform;
using services::common::AudioService;

QCoro::Task<void> hostScenarioRun(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// The host's "/music" and "/player" on one end, AudioService and a primary
// bloc on the other.
class CurrentPlayHostScenario : public ::testing::Test {
protected:
    CurrentPlayHostScenario() {
        for (int i = 0; i < 5; ++i) {
            platform::Song song;
            song.id = QStringLiteral("h") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            host.catalog.addSong(song);
            ids.push_back(song.id);
        }
        service = std::make_unique<AudioService>(
            host.appEnd, blocs.scheduler, utils::LoggerDi::logger(QStringLiteral("hostScenario")),
            services::common::AudioServiceHooks{});
        service->setPlaybackLink(blocs.bloc.get());
        service->listen();
        run(0);
    }

    ~CurrentPlayHostScenario() override {
        // The host goes on appending the queue's tail after the test's last
        // step; let it finish on the virtual clock so that no suspended
        // coroutine outlives the scheduler.
        for (int second = 0; second < 120; ++second) {
            blocs.scheduler.advance(1'000);
            pump();
        }
        host.player.releaseHungCalls();
        host.disconnect();
    }

    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            blocs.run(10);
            pump();
        }
        pump();
    }
    void pump() {
        for (int round = 0; round < 16; ++round) {
            blocs.scheduler.runPending();
        }
    }
    std::shared_ptr<bool> start(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        utils::spawn(hostScenarioRun(std::move(task), done));
        pump();
        return done;
    }

    CurrentPlayBlocHarness blocs;
    host_fixture::CurrentPlayHostEnd host{blocs.scheduler};
    std::unique_ptr<AudioService> service;
    std::vector<QString> ids;
};

TEST_F(CurrentPlayHostScenario, AQueuePlaysPausesAndSkipsOnTheSimulatedPlayer) {
    std::vector<apple::SongPtr> songs;
    for (const QString &id : ids) {
        songs.push_back(harnessSong(id, QStringLiteral("US") + id));
    }
    blocs.play(songs);

    auto played = start([](AudioService *audio, std::vector<QString> queue) -> QCoro::Task<void> {
        (void)co_await audio->playAsync(std::move(queue));
    }(service.get(), ids));
    run(3'000);
    ASSERT_TRUE(*played);
    EXPECT_EQ(host.player.state().status, platform::PlaybackStatus::Playing);
    ASSERT_TRUE(host.player.currentEntry().has_value());
    EXPECT_EQ(host.player.currentEntry()->itemId(), QStringLiteral("h0"));
    const QString sync = QStringLiteral("SyncNativeCurrentPlayEvent");
    EXPECT_GE(blocs.handled(sync), 1);

    auto paused = start(service->pauseAsync());
    run(2'000);
    ASSERT_TRUE(*paused);
    EXPECT_EQ(host.player.state().status, platform::PlaybackStatus::Paused);

    // A skip runs inside the bloc's transport accounting.
    int duringSkip = -1;
    services::common::PlaybackLink::TransportAction skip =
        [this, &duringSkip]() -> QCoro::Task<toolkit::Value> {
        duringSkip = blocs.bloc->activeNativeTransportCommands();
        co_await service->forwardAsync();
        co_return toolkit::Value();
    };
    auto skipped =
        start([](CurrentPlayBloc *bloc,
                 services::common::PlaybackLink::TransportAction action) -> QCoro::Task<void> {
            (void)co_await bloc->runNativeTransportCommandAsync(std::move(action));
        }(blocs.bloc.get(), skip));
    run(2'000);
    ASSERT_TRUE(*skipped);
    EXPECT_EQ(duringSkip, 1);
    ASSERT_TRUE(host.player.currentEntry().has_value());
    EXPECT_EQ(host.player.currentEntry()->itemId(), QStringLiteral("h1"));
    EXPECT_EQ(blocs.bloc->nativeTransportGeneration(), 1);

    // A burst of player reports is throttled on its way into the bloc.
    const int before = blocs.handled(sync);
    for (int i = 0; i < 50; ++i) {
        blocs.bloc->addSyncNative(services::common::NowPlayingItem{}, std::nullopt);
    }
    run(300);
    EXPECT_LE(blocs.handled(sync) - before, 3);

    service->dispose();
    auto closed = start(blocs.bloc->closeAsync());
    run(0);
    EXPECT_TRUE(*closed);
    blocs.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::harness
