// 1,000 "/player" reports in a burst from the scriptable peer, through the
// playback services into the bloc: the syncs the bloc handles stay bounded by
// its throttle, no two handlers overlap, nothing is left running.
#include "app/services/common/audio_service.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/music_channel_peer.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

TEST(CurrentPlayPlayerBurst, AThousandPlayerReportsKeepHandledSyncsBounded) {
    CurrentPlayBlocHarness blocs;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    lirva::test::MusicChannelPeer peer(hostEnd, blocs.scheduler);
    services::common::AudioService service(appEnd, blocs.scheduler,
                                           utils::LoggerDi::logger(QStringLiteral("burst")), {});
    service.setPlaybackLink(blocs.bloc.get());
    service.listen();
    const auto pump = [&blocs]() {
        for (int round = 0; round < 16; ++round) {
            blocs.scheduler.runPending();
        }
    };
    pump();
    ASSERT_TRUE(peer.hasListener());
    blocs.play(harnessSongs(3));
    // The peer plays the queue, so every report has an item to sync.
    const auto playing = [](services::common::AudioService *audio) -> QCoro::Task<void> {
        std::vector<QString> ids{QStringLiteral("s0"), QStringLiteral("s1")};
        auto play = audio->playAsync(std::move(ids));
        (void)co_await std::move(play);
    };
    auto started = playing(&service);
    for (int step = 0; step < 300; ++step) {
        blocs.run(10);
        pump();
    }
    ASSERT_TRUE(started.isReady());
    const int syncsBefore = blocs.handled(QStringLiteral("SyncNativeCurrentPlayEvent"));

    const QStringList reports{
        QStringLiteral("MPMusicPlaybackStatePlaying"), QStringLiteral("MPMusicPlaybackStatePaused"),
        QStringLiteral("nowPlayingItemChanged"), QStringLiteral("MPMusicPlaybackStateStopped")};
    for (int i = 0; i < 1'000; ++i) {
        peer.sendPlayer(reports[i % reports.size()]);
    }
    // The burst arrives within a few milliseconds; then a second passes.
    for (int step = 0; step < 100; ++step) {
        blocs.run(10);
        pump();
    }
    const int syncs = blocs.handled(QStringLiteral("SyncNativeCurrentPlayEvent")) - syncsBefore;
    EXPECT_GE(syncs, 1);
    // Two per 256 ms window at most, over about one second.
    EXPECT_LE(syncs, 10);
    blocs.expectInvariants();

    service.dispose();
    bool closed = false;
    const auto closing = [](CurrentPlayBloc *bloc, bool *done) -> QCoro::Task<void> {
        co_await bloc->closeAsync();
        *done = true;
    };
    auto task = closing(blocs.bloc.get(), &closed);
    pump();
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace lirva::app::playback::harness
