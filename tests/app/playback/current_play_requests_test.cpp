// Play and pause requests, the re-read after an interrupted session command
// and the replay of a failed start, against the scriptable "/music" peer.
#include "app/playback/current_play_handlers.h"
#include "tests/app/playback/current_play_playback_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

// Drives the current-play bloc through a fresh fixture in each test and compares three records of
// what happened: the calls that reached the peer, the transitions the bloc published and the state
// it ended in. A test brings queue, player and session into a starting position, clears the
// records so that only later effects count, then adds an event or request and lets time run.
// Callers wait on a completion that comes with the request or is handed to the event, so ending
// that wait is checked apart from the state. Scripted answers must be set before the call they are
// meant for.
ShareLink requestsLink() {
    ShareLink link;
    link.shortId = QStringLiteral("s1");
    return link;
}

// Superseded requests must still complete, since their callers wait on them. The requests are
// play, pause, play, so the trace may hold one resume and no pause: had the middle one acted, a
// pause would show, and had the first acted, a second resume would.
TEST(CurrentPlayRequests, OnlyTheNewestOfThreeQueuedRequestsActsAndAllWaitsEnd) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3));
    f.clear();
    // A long event holds the bloc while the requests queue up behind it.
    f.peer.answerAfter(QStringLiteral("getRepeatMode"), 500);
    f.add(std::make_shared<RepeatCurrentPlayEvent>());
    const auto first = f.bloc->requestPlayback(PlayerStateType::play);
    const auto second = f.bloc->requestPlayback(PlayerStateType::pause);
    const auto third = f.bloc->requestPlayback(PlayerStateType::play);
    // Must outlast the 500 ms answer, or the three requests would still be waiting behind the
    // repeat event.
    f.run(1'000);
    EXPECT_TRUE(first.isCompleted());
    EXPECT_TRUE(second.isCompleted());
    EXPECT_TRUE(third.isCompleted());
    EXPECT_EQ(f.traceText(), QStringLiteral("getRepeatMode; setRepeat; resume"));
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::play);
    f.expectInvariants();
}

TEST(CurrentPlayRequests, AListeningControllersPauseBecomesAnIntentOnly) {
    CurrentPlayPlaybackFixture f;
    std::vector<CurrentPlayViewModel> intents;
    f.manager.onControllerIntent = [&intents](CurrentPlayViewModel model) -> QCoro::Task<void> {
        intents.push_back(std::move(model));
        co_return;
    };
    f.play(harnessSongs(2));
    // Attached only after the play, so the queue has started locally and the pause below asks for
    // a real change.
    f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, requestsLink(),
                                  SessionRole::Controller);
    f.clear();
    const auto done = f.bloc->requestPlayback(PlayerStateType::pause);
    f.run(100);
    EXPECT_TRUE(done.isCompleted());
    ASSERT_EQ(intents.size(), 1U);
    EXPECT_EQ(intents.front().playerStateType, PlayerStateType::pause);
    EXPECT_EQ(f.traceText(), QString());
    EXPECT_TRUE(f.transitions.empty());
    // The intent already says pause while the bloc's own state still says play: handing over the
    // intent publishes nothing here.
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::play);
}

// A request in remote-control mode mirrors the state and never commands the
// local player.
TEST(CurrentPlayRequests, ARequestInRemoteControlModeOnlyChangesTheState) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(2));
    f.manager.beginDeviceSwitch();
    f.clear();
    const auto done = f.bloc->requestPlayback(PlayerStateType::pause);
    f.run(100);
    EXPECT_TRUE(done.isCompleted());
    EXPECT_EQ(f.traceText(), QString());
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::pause);
    // State and player part on purpose: the state says pause while the local player goes on. For
    // the listening controller above it is the other way round, with the state kept and an intent
    // sent.
    EXPECT_TRUE(f.peer.playing);
}

TEST(CurrentPlayRequests, ARefusedResumeReachesTheStateButTheCallerStillGoesOn) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(2));
    // Scripted after the play. The state already says play by then, yet a play request still sends
    // resume, which is how the refusal can arise at all.
    f.peer.answerError(QStringLiteral("resume"), QStringLiteral("refused"));
    const auto done = f.bloc->requestPlayback(PlayerStateType::play);
    f.run(100);
    // Completion only tells that the wait ended; a wait that ends with an error counts as
    // completed too.
    EXPECT_TRUE(done.isCompleted());
    EXPECT_TRUE(f.state().error());
    f.expectInvariants();
}

// One interrupted command and its expected outcome. With transitions at 0, queueAfter and current
// describe the queue that was left untouched; otherwise they describe what the reconciliation
// published.
struct ReconcileCase {
    const char *name;
    bool withBefore;
    // Fixed answer of the event's isStillWanted; false must keep the reconciliation from
    // publishing anything.
    bool stillWanted;
    const char *queueAfter; // first id of the published queue
    std::optional<int> current;
    // Checked as a lower bound, while transitions is checked exactly.
    int syncs;       // native syncs that follow
    int transitions; // states the reconciliation itself publishes
};

class CurrentPlayReconcile : public ::testing::TestWithParam<ReconcileCase> {};

// The player holds a1 while the state shows queue b. If the state from before is supplied, a1 is
// found there and queue a returns with index 1. Without it a1 is in neither queue, so b is
// published at index 0 and a native sync has to bring a1 in.
TEST_P(CurrentPlayReconcile, PublishesWhatThePlayerReallyPlays) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3, QStringLiteral("a")));
    // Moves the player from a0 to a1, so the expected index 1 cannot be confused with a queue's
    // default start.
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(100);
    // A copy, taken before queue b replaces the state it is read from.
    const CurrentPlayViewModel before = f.data();
    // The interrupted command had published another queue without the
    // player following it.
    f.manager.beginDeviceSwitch();
    f.play(harnessSongs(3, QStringLiteral("b")));
    f.manager.endDeviceSwitch();
    // A position no step above sets, so finding 42 in the published state shows that it was read
    // from the player.
    f.peer.position = 42.0;
    f.clear();

    auto event = std::make_shared<ReconcileInterruptedPlaybackCurrentPlayEvent>();
    if (c.withBefore) {
        event->before = before;
    }
    const bool wanted = c.stillWanted;
    // Captures the flag by value, so the predicate holds no reference to this test's locals while
    // the event is queued.
    event->isStillWanted = [wanted]() { return wanted; };
    PlaybackCompletion done;
    // The event's copy shares its state with done, which is why done can be checked after the
    // event has run.
    event->completer = done;
    // The song the player holds, as the catalogue resolves it.
    f.rules.refreshed.insert(QStringLiteral("a1"),
                             harnessSong(QStringLiteral("a1"), QStringLiteral("USa1")));
    const QString sync = QStringLiteral("SyncNativeCurrentPlayEvent");
    const QString reconcile = QStringLiteral("ReconcileInterruptedPlaybackCurrentPlayEvent");
    // The setup can cause syncs of its own, so only the difference counts.
    const int syncsBefore = f.bloc->handledCount(sync);
    f.add(event);
    f.run(600);
    EXPECT_TRUE(done.isCompleted());
    // Filters by event name, because the syncs that follow publish transitions as well.
    const auto published = std::count_if(f.transitions.begin(), f.transitions.end(),
                                         [&reconcile](const PlaybackTransition &transition) {
                                             return transition.event == reconcile;
                                         });
    EXPECT_EQ(static_cast<int>(published), c.transitions);
    EXPECT_GE(f.bloc->handledCount(sync) - syncsBefore, c.syncs);
    if (c.transitions > 0) {
        // Reads the state as the reconciliation published it. By now a sync may have changed it:
        // without the earlier state, index 0 of three songs has become index 3 of four.
        const auto data = f.lastDataOf(reconcile);
        EXPECT_EQ(data.currentPlayModel->copySongs().front()->id,
                  QString::fromLatin1(c.queueAfter));
        EXPECT_EQ(data.currentPlayModel->current(), c.current);
        EXPECT_EQ(data.playbackPosition, 42.0);
        EXPECT_EQ(data.playerStateType, PlayerStateType::play);
        EXPECT_FALSE(data.loadingSongCatalogId.has_value());
    } else {
        EXPECT_EQ(f.queueIds().first(), QString::fromLatin1(c.queueAfter));
        EXPECT_EQ(f.model().current(), c.current);
    }
    if (c.syncs > 0) {
        // The sync that follows resolves the song neither queue holds and
        // makes it current at the end of the published queue.
        EXPECT_FALSE(f.state().error());
        EXPECT_EQ(f.queueIds(), (QStringList{QStringLiteral("b0"), QStringLiteral("b1"),
                                             QStringLiteral("b2"), QStringLiteral("a1")}));
        EXPECT_EQ(f.model().current(), 3);
        EXPECT_EQ(f.data().nowPlayingItem->id, QStringLiteral("a1"));
        EXPECT_FALSE(f.data().resolvingNativeSongId.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayReconcile,
    ::testing::Values(ReconcileCase{"OnlyInTheQueueBefore", true, true, "a0", 1, 0, 1},
                      ReconcileCase{"InNeitherQueue", false, true, "b0", 0, 1, 1},
                      ReconcileCase{"NoLongerWanted", true, false, "b0", 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayRequests, ARetryReplaysTheFailedQueueFromItsCurrentSong) {
    CurrentPlayPlaybackFixture f;
    f.add(std::make_shared<RetryNativePlaybackCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(f.traceText(), QString()); // nothing failed yet

    f.peer.answerError(QStringLiteral("play"), QStringLiteral("queue_failed"));
    // Starts at index 1 of s0, s1, s2. The queue goes to the player from its current song on, with
    // the earlier songs wrapped to the end, hence s1,s2,s0 in the trace.
    f.play(harnessSongs(3), 1);
    // Without a recorded failure a retry does nothing, as the first one showed, and the checks
    // below would mean nothing.
    ASSERT_TRUE(hasNativeQueueFailure(f.state()));
    // Lifts the scripted error; otherwise the replay would fail like the first start.
    f.peer.answerNow(QStringLiteral("play"));
    f.clear();
    f.add(std::make_shared<RetryNativePlaybackCurrentPlayEvent>());
    f.run(1'500);
    // The replay, then the player's report of it (a lone sync, handled twice).
    EXPECT_EQ(f.traceText(), QStringLiteral("getRepeatMode; pause; play s1,s2,s0; nowPlayingInfo; "
                                            "currentPlaybackPosition; currentPlaybackPosition"));
    EXPECT_EQ(f.transitionEvents(),
              (QStringList{QStringLiteral("RetryNativePlaybackCurrentPlayEvent:loading"),
                           QStringLiteral("RetryNativePlaybackCurrentPlayEvent"),
                           QStringLiteral("SyncNativeCurrentPlayEvent"),
                           QStringLiteral("SyncNativeCurrentPlayEvent")}));
    EXPECT_FALSE(f.state().error());
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::play);
    EXPECT_EQ(f.model().currentSong()->id, QStringLiteral("s1"));
    EXPECT_EQ(f.data().nowPlayingItem->id, QStringLiteral("s1"));
}

TEST(CurrentPlayRequests, ARetryInASessionKeepsItsPlayerStateAndSeeksLater) {
    CurrentPlayPlaybackFixture f;
    f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, requestsLink(),
                                  SessionRole::Owner);
    f.peer.answerError(QStringLiteral("play"), QStringLiteral("queue_failed"));
    auto event = f.playEvent(harnessSongs(3));
    event->sourceOfEvent = FromPlayState::ws;
    // Paused at 12 s, values that differ from a plain start, so the replay has to carry both over
    // from the failed event.
    event->initialPlayerStateType = PlayerStateType::pause;
    event->initialPlaybackPosition = 12.0;
    f.add(event);
    f.run(1'500);
    ASSERT_TRUE(hasNativeQueueFailure(f.state()));
    f.peer.answerNow(QStringLiteral("play"));
    f.clear();
    f.add(std::make_shared<RetryNativePlaybackCurrentPlayEvent>());
    f.run(1'500);
    // In a session the player's report reads the state afresh; the
    // confirmed song then seeks to the pending position, once.
    EXPECT_EQ(f.traceText(),
              QStringLiteral("getRepeatMode; play s0,s1,s2; nowPlayingInfo; currentPlayerState; "
                             "currentPlaybackPosition; seekTo; currentPlaybackPosition"));
    // Unlike the retry outside a session, which ends playing, this one keeps the pause the failed
    // event asked for.
    EXPECT_FALSE(f.peer.playing);
    // The replay itself only records the 12 s; the seek waits until the player reports the song.
    EXPECT_EQ(
        f.lastDataOf(QStringLiteral("RetryNativePlaybackCurrentPlayEvent")).pendingSeekPosition,
        12.0);
    const auto seeks = f.callsOf(QStringLiteral("seekTo"));
    ASSERT_EQ(seeks.size(), 1U);
    EXPECT_EQ(seeks.front().arguments.at("seconds").get<double>(), 12.0);
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::pause);
    // Cleared by the seek, so the second handling of the sync reads the position without seeking
    // again.
    EXPECT_FALSE(f.data().pendingSeekPosition.has_value());
}

} // namespace
} // namespace lirva::app::playback::harness

namespace lirva::app::playback::harness {
namespace {

TEST(CurrentPlayRequests, AFailedReconciliationTellsOnlyItsCaller) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(2));
    // Scripted after the play, so only the reconciliation's own question to the player fails.
    f.peer.answerError(QStringLiteral("nowPlayingInfo"), QStringLiteral("gone"));
    f.clear();
    auto event = std::make_shared<ReconcileInterruptedPlaybackCurrentPlayEvent>();
    event->isStillWanted = []() { return true; };
    PlaybackCompletion done;
    event->completer = done;
    f.add(event);
    f.run(100);
    ASSERT_TRUE(done.isCompleted());
    bool failed = false;
    // Awaiting is what tells a failed completion from a successful one. The lambda captures
    // nothing and takes its values as parameters, because these are copied into the coroutine
    // frame, while captures would be lost with the temporary lambda if the coroutine suspended.
    utils::spawn([](PlaybackCompletion completion, bool *out) -> QCoro::Task<void> {
        try {
            (void)co_await completion.waitAsync();
        } catch (...) {
            *out = true;
        }
    }(done, &failed));
    // Lets a pending continuation run without moving the time on.
    f.run(0);
    EXPECT_TRUE(failed);
    // The error went to the waiting caller alone: the state carries none and no transition was
    // published.
    EXPECT_FALSE(f.state().error());
    EXPECT_TRUE(f.transitions.empty());
}

} // namespace
} // namespace lirva::app::playback::harness
