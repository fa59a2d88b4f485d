// The queue engine against the simulated player, in virtual time: what it
// puts into the player's queue, when, and what it answers.

#include "tests/host/music/music_harness.h"

#include "host/platform/player_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::host::music::test {
namespace {

using Operation = platform::SimulatedMusicPlayer::Operation;
using TracedCall = platform::SimulatedMusicPlayer::TracedCall;
using platform::PlaybackStatus;
using platform::PlayerError;
using toolkit::Value;

// Long enough that no song ends by itself during a test.
constexpr double kQueueEngineLongSong = 3600.0;

// Numbers from 1, so prefix "s" and count 3 give s1, s2, s3. Expectations elsewhere count on this:
// the song at list index k has the id number k + 1.
QStringList queueEngineIds(const QString &prefix, int count) {
    QStringList ids;
    for (int i = 1; i <= count; ++i) {
        ids << prefix + QString::number(i);
    }
    return ids;
}

// Builds the array form in which ids travel in requests and answers. Starting from Value::array()
// means an empty list still gives an array.
Value queueEngineValue(const QStringList &ids) {
    Value value = Value::array();
    for (const QString &id : ids) {
        value.push_back(id.toStdString());
    }
    return value;
}

// Reads the ids in queue order. An entry without an item id becomes "-" instead of being left out,
// so it still shows up as a difference when a whole queue is compared with an expected list.
QStringList queueEngineQueued(const platform::MusicPlayer &player) {
    QStringList ids;
    for (const auto &entry : player.entries()) {
        ids << entry.itemId().value_or(QStringLiteral("-"));
    }
    return ids;
}

// Gives an empty string both when there is no current entry and when that entry has no item id, so
// the two cases cannot be told apart by the result.
QString queueEngineCurrent(const platform::MusicPlayer &player) {
    const auto entry = player.currentEntry();
    return entry ? entry->itemId().value_or(QString()) : QString();
}

// Picks the times of one kind of call out of the player's trace. The name must match exactly: a
// failing call is traced under its own name and once more as "failed:" plus the name, so asking
// for "play" counts attempts, whether they succeed or not.
QList<qint64> queueEngineTimesOf(const platform::SimulatedMusicPlayer &player,
                                 const QString &name) {
    QList<qint64> times;
    for (const TracedCall &call : player.trace()) {
        if (call.name == name) {
            times << call.atMs;
        }
    }
    return times;
}

// ---- play of 1, 25 and 100 ids ---------------------------------------------

struct QueueEnginePlayCase {
    // One play request and what it should lead to. `missing` ids are sent but left out of the
    // catalogue, `firstSong` is the first id that can be played, `catalogueRequests` counts
    // requests rather than ids, and `inserted` leaves out the first song, which reaches the player
    // through "setQueue".
    const char *name;
    int count;
    QStringList missing;
    QString firstSong;
    int catalogueRequests;
    int inserted;
    // When the build let go of its token, in ms after the call.
    qint64 finishedAtMs;
};

class QueueEnginePlaySizes : public ::testing::TestWithParam<QueueEnginePlayCase> {};

// Follows one build through its two phases: up to the answer at 800 ms, then the tail until the
// build token is released. Each boundary is checked 10 ms before and exactly on time, so a build
// that is early fails as well as one that is late.
TEST_P(QueueEnginePlaySizes, BuildsTheQueueAtThePacingOfTheEngine) {
    const QueueEnginePlayCase &c = GetParam();
    MusicHarness harness;
    const QStringList ids = queueEngineIds(QStringLiteral("s"), c.count);
    for (const QString &id : ids) {
        // An id is made unknown simply by not adding its song. It is still part of the request, so
        // the engine has to find out by lookup that it cannot be played.
        if (!c.missing.contains(id)) {
            harness.catalog.addSong(MusicHarness::song(id, kQueueEngineLongSong));
        }
    }
    // The request is sent without waiting for its answer, which leaves the test in control of the
    // clock and lets it look at the state just before the answer is due.
    const auto answer =
        harness.send(QStringLiteral("play"), Value{{"ids", queueEngineValue(ids)}, {"play", true}});
    harness.scheduler.runPending();
    auto &bookkeeping = harness.handler->bookkeeping();
    // The answer comes with the first song playing: 0.5 s after the stop,
    // the one-song queue, 0.3 s, then "play".
    harness.advance(790);
    EXPECT_EQ(answer->answers, 0);
    harness.advance(10);
    ASSERT_EQ(answer->answers, 1);
    // The answer repeats the ids as they were asked for, including those the catalogue does not
    // know. What was really queued is checked separately below.
    EXPECT_EQ(valueOf(answer->result), queueEngineValue(ids));
    EXPECT_EQ(queueEngineCurrent(harness.player), c.firstSong);
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);

    // The clock stands at 800 ms here, hence the subtraction. For 25 ids the build ends at 35,800
    // ms: advancing by 34,990 stops at 35,790 with the token still held, and the last 10 ms
    // release it. With a single id there is no tail and the build is already over at the answer.
    if (c.finishedAtMs > 800) {
        harness.advance(c.finishedAtMs - 800 - 10);
        EXPECT_TRUE(bookkeeping.queueBuildId.has_value());
        harness.advance(10);
    }
    EXPECT_FALSE(bookkeeping.queueBuildId.has_value());
    EXPECT_FALSE(bookkeeping.isQueueBuilding);

    QStringList expected;
    // Ids before the first playable song are dropped for good, and unknown ones after it are
    // passed over. With s1, s2, s50 and s77 missing from 100, the queue starts at s3 and holds 96
    // songs: s3 and the 95 inserted after it.
    bool afterFirst = false;
    for (const QString &id : ids) {
        afterFirst = afterFirst || id == c.firstSong;
        if (afterFirst && !c.missing.contains(id)) {
            expected << id;
        }
    }
    EXPECT_EQ(queueEngineQueued(harness.player), expected);
    EXPECT_EQ(harness.catalog.songRequests().size(), c.catalogueRequests);
    // One insertion every 1.5 s from 2.0 s after the start.
    QList<qint64> insertTimes;
    // The first song starts at 800 ms, so insertion k falls at 2800 + 1500 * k. With 22 insertions
    // the last is at 34,300 ms, and the build lets go one interval later, at 35,800 ms, which is
    // the 2800 + 22 * 1500 of the case table.
    for (int k = 0; k < c.inserted; ++k) {
        insertTimes << 2800 + 1500LL * k;
    }
    EXPECT_EQ(queueEngineTimesOf(harness.player, QStringLiteral("insertAtTail")), insertTimes);
    // Checked again after the whole tail has gone in: the end of the build must not answer the
    // request a second time.
    EXPECT_EQ(answer->answers, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, QueueEnginePlaySizes,
    ::testing::Values(QueueEnginePlayCase{"one", 1, {}, QStringLiteral("s1"), 1, 0, 800},
                      // 22 playable of the 24 after the first: one lookup for the first
                      // song, one batch for the tail.
                      QueueEnginePlayCase{"twentyFive",
                                          25,
                                          {QStringLiteral("s3"), QStringLiteral("s10")},
                                          QStringLiteral("s1"),
                                          2,
                                          22,
                                          2800 + 22 * 1500},
                      // The first two ids are unknown: the third is played and the 97
                      // after it are looked up in four batches.
                      QueueEnginePlayCase{"hundred",
                                          100,
                                          {QStringLiteral("s1"), QStringLiteral("s2"),
                                           QStringLiteral("s50"), QStringLiteral("s77")},
                                          QStringLiteral("s3"),
                                          5,
                                          95,
                                          2800 + 95 * 1500}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- failures are answered ---------------------------------------------------

struct QueueEngineFailureCase {
    // One way for a play to fail. `setUp` arranges the fault, `reason` is compared with the
    // "reason" in the error's details, and `calls` is the complete player log, so an unexpected
    // extra call fails the case too.
    const char *name;
    std::function<void(MusicHarness &)> setUp;
    const char *reason;
    // The player calls made, by name.
    QStringList calls;
};

class QueueEnginePlayFailures : public ::testing::TestWithParam<QueueEngineFailureCase> {};

// Checks three things about a failed play: the error code with its reason, the exact player calls
// made on the way, and that the build token is gone so that no build is left marked as running.
TEST_P(QueueEnginePlayFailures, AnswerPlayFailedWithTheReasonAndReleaseTheBuild) {
    const QueueEngineFailureCase &c = GetParam();
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2")}, kQueueEngineLongSong);
    // Runs after the songs were added, because a case may undo that: "nothingPlayable" replaces
    // the whole catalogue with an empty one.
    c.setUp(harness);
    const auto outcome = harness.call(QStringLiteral("play"),
                                      Value{{"ids", queueEngineValue({"1", "2"})}, {"play", true}});
    const auto error = errorOf(outcome.result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("play_failed"));
    EXPECT_EQ(error->details["reason"], Value(c.reason));
    EXPECT_EQ(harness.player.callLog(), c.calls);
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    // Ten seconds is well past the 0.5 s retry gap, the 2.0 s wait before a tail and several 1.5 s
    // intervals, so a build that was still alive would show itself in the log.
    harness.advance(10'000);
    EXPECT_EQ(harness.player.callLog(), c.calls) << "a failed build makes no further call";
}

// The first four cases expect an empty call log: rights and the first lookup are settled before
// the player is told to stop, so a play refused there leaves the player untouched. Only the last
// case gets as far as the player.
INSTANTIATE_TEST_SUITE_P(
    Reasons, QueueEnginePlayFailures,
    ::testing::Values(QueueEngineFailureCase{"authorisationRefused",
                                             [](MusicHarness &h) {
                                                 // Both values are needed. An undetermined status
                                                 // makes the engine ask for permission, and the
                                                 // second value is the outcome of that request, so
                                                 // the refusal comes from the request and not from a
                                                 // status already known.
                                                 h.authorization.currentStatus =
                                                     platform::AuthorizationStatus::NotDetermined;
                                                 h.authorization.statusAfterRequest =
                                                     platform::AuthorizationStatus::Denied;
                                             },
                                             "notAuthorized",
                                             {}},
                      QueueEngineFailureCase{
                          "noCatalogueRights",
                          [](MusicHarness &h) { h.authorization.canPlayCatalog = false; },
                          "subscriptionUnavailable",
                          {}},
                      QueueEngineFailureCase{"catalogueUnreachable",
                                             [](MusicHarness &h) {
                                                 // One failing request is enough to end the play. A
                                                 // second lookup would succeed, so the expected error
                                                 // also shows that the first lookup is not repeated.
                                                 h.catalog.failNextRequests(
                                                     1, PlayerError(QStringLiteral("Net"), 7,
                                                                    QStringLiteral("offline")));
                                             },
                                             "catalogRequestFailed",
                                             {}},
                      QueueEngineFailureCase{
                          "nothingPlayable",
                          [](MusicHarness &h) { h.catalog = platform::InMemoryMusicCatalog(); },
                          "noPlayableSong",
                          {}},
                      // Both attempts fail, 0.5 s apart; the one-song queue stays.
                      QueueEngineFailureCase{
                          "startFailsTwice",
                          [](MusicHarness &h) {
                              // Each failNext arms a single failure, and the engine tries to start
                              // twice. With just one armed, the second attempt would succeed and
                              // the play would not fail.
                              h.player.failNext(Operation::Play, PlayerError(QStringLiteral("x"), 5,
                                                                             QStringLiteral("no")));
                              h.player.failNext(Operation::Play, PlayerError(QStringLiteral("x"), 6,
                                                                             QStringLiteral("no")));
                          },
                          "startFailed",
                          {QStringLiteral("stop"), QStringLiteral("setQueue"),
                           QStringLiteral("play"), QStringLiteral("failed:play"),
                           QStringLiteral("play"), QStringLiteral("failed:play")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- cancellation at every await point -----------------------------------------

struct QueueEngineCancelCase {
    // A moment at which to cancel a play of five songs. `cancelAtMs` and `midwayAtMs` both count
    // from the play request, not from each other. Set `midway` and `midwayAtMs` together: the time
    // is subtracted from the final advance even if there is no function to run.
    const char *name;
    std::function<void(MusicHarness &)> setUp;
    qint64 cancelAtMs;
    // Runs at `midwayAtMs` when set.
    std::function<void(MusicHarness &)> midway = {};
    qint64 midwayAtMs = 0;
};

class QueueEngineCancellation : public ::testing::TestWithParam<QueueEngineCancelCase> {};

// Cancels a running build by its operation id and then watches for a long time. The same
// expectations hold for every case, whether the build was waiting on a timer, a lookup or a player
// call when it was cancelled.
TEST_P(QueueEngineCancellation, TheHostNeverActsForACancelledBuildAgain) {
    const QueueEngineCancelCase &c = GetParam();
    MusicHarness harness;
    harness.addCatalogSongs(queueEngineIds(QStringLiteral("s"), 5), kQueueEngineLongSong);
    c.setUp(harness);
    // The "operationId" given here is what the cancellation names later; the two must agree for
    // the cancel request to reach this build.
    const auto play =
        harness.send(QStringLiteral("play"),
                     Value{{"ids", queueEngineValue(queueEngineIds(QStringLiteral("s"), 5))},
                           {"play", true},
                           {"operationId", "op"}});
    harness.scheduler.runPending();
    if (c.midway) {
        harness.advance(c.midwayAtMs);
        c.midway(harness);
    }
    // Covers the rest of the way to the cancellation. With a midway step at 3000 and a
    // cancellation at 5000 this advances 2000 ms; without one, midwayAtMs is 0 and the full time
    // is advanced.
    harness.advance(c.cancelAtMs - c.midwayAtMs);
    // Taken before the call because harness.call may move the virtual clock while it waits for an
    // answer. An unchanged clock afterwards is the proof that the cancellation waited for nothing.
    const qint64 cancelledAt = harness.scheduler.monotonicMs();
    const auto cancel =
        harness.call(QStringLiteral("cancelPlaybackOperation"), Value{{"operationId", "op"}});
    // Answered at once: no wait of the cancelled build, not even a player
    // call that never returns, holds the answer back.
    EXPECT_EQ(harness.scheduler.monotonicMs(), cancelledAt);
    EXPECT_EQ(valueOf(cancel.result), Value(nullptr));
    // Holds on both sides of the normal answer time. If the cancellation comes before the first
    // song plays, it is what gets the play answered; if it comes later, the play was answered
    // already and must not be answered again.
    EXPECT_EQ(play->answers, 1);
    EXPECT_TRUE(valueOf(play->result).has_value()) << "a cancelled play is not a failed one";

    // The calls made so far are legitimate and differ between cases, so only the growth of the
    // trace is judged.
    const qsizetype callsAtCancel = harness.player.trace().size();
    // One minute outlasts anything the build had left to do: undisturbed, five songs are finished
    // at 2800 + 4 * 1500 = 8800 ms.
    harness.advance(60'000);
    // The streamed text is evaluated only if the comparison fails. By then the trace has grown, so
    // last() is not taken from an empty trace, although some cases may cancel before the player
    // was called at all.
    EXPECT_EQ(harness.player.trace().size(), callsAtCancel)
        << "called after the cancellation: " << harness.player.trace().last().name.toStdString();
    const auto &bookkeeping = harness.handler->bookkeeping();
    EXPECT_FALSE(bookkeeping.queueBuildId.has_value());
    EXPECT_FALSE(bookkeeping.isQueueBuilding);
    EXPECT_EQ(play->answers, 1);
    EXPECT_EQ(cancel.answers, 1);
}

void queueEngineNoSetUp(MusicHarness &) {}

// Each time is chosen to fall inside one particular wait of the normal schedule: stop at 0,
// one-song queue at 500, "play" at 800, insertions at 2800, 4300 and so on. If the engine's pacing
// changes, these times must move with it, or a case will pass while testing a different wait than
// its name says.
INSTANTIATE_TEST_SUITE_P(
    AwaitPoints, QueueEngineCancellation,
    ::testing::Values(
        QueueEngineCancelCase{"firstSongLookup",
                              [](MusicHarness &h) { h.pacedCatalog.delayMs = 1'000; }, 500},
        QueueEngineCancelCase{"stopPolls",
                              [](MusicHarness &h) {
                                  // An old song has to be playing and the player has to ignore the
                                  // stop, so that the build is still waiting for the player to
                                  // stop one second later. Without this it would have moved on to
                                  // the one-song queue at 500 ms.
                                  h.player.setQueue({MusicHarness::song(QStringLiteral("old"))});
                                  auto started = h.startPlayback();
                                  h.scheduler.runPending();
                                  h.player.setIgnoresStop(true);
                                  h.player.clearCallLog();
                              },
                              1'000},
        QueueEngineCancelCase{"afterTheStop", queueEngineNoSetUp, 200},
        QueueEngineCancelCase{"afterTheFirstSong", queueEngineNoSetUp, 600},
        QueueEngineCancelCase{"hungStart",
                              [](MusicHarness &h) { h.player.hangNext(Operation::Play); }, 1'000},
        QueueEngineCancelCase{"startRetry",
                              [](MusicHarness &h) {
                                  // The first "play" fails at 800 ms and the second attempt is due
                                  // 0.5 s later, at 1300 ms. Cancelling at 1000 ms lands between
                                  // the two.
                                  h.player.failNext(
                                      Operation::Play,
                                      PlayerError(QStringLiteral("x"), 5, QStringLiteral("no")));
                              },
                              1'000},
        QueueEngineCancelCase{"beforeTheTail", queueEngineNoSetUp, 2'000},
        QueueEngineCancelCase{"tailLookup", [](MusicHarness &h) { h.pacedCatalog.delayMs = 1'000; },
                              4'300},
        QueueEngineCancelCase{"hungInsert",
                              [](MusicHarness &h) { h.player.hangNext(Operation::InsertAtTail); },
                              3'000},
        QueueEngineCancelCase{"betweenInserts", queueEngineNoSetUp, 3'500},
        QueueEngineCancelCase{"insertRetry",
                              [](MusicHarness &h) {
                                  // The first insertion fails at 2800 ms, and the cancellation
                                  // follows 0.2 s later, before the song has been tried again.
                                  h.player.failNext(
                                      Operation::InsertAtTail,
                                      PlayerError(QStringLiteral("x"), 5, QStringLiteral("no")));
                              },
                              3'000},
        // A song change holds the next insertion until 6.0 s.
        QueueEngineCancelCase{
            "songChangePause", queueEngineNoSetUp, 5'000,
            [](MusicHarness &h) { h.handler->bookkeeping().pauseBuildFor(3'000); }, 3'000}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- play of 25 then addPlay of 50: the whole trace -------------------------

TEST(QueueEngineTrace, PlayOf25ThenAddPlayOf50FollowTheEnginePacing) {
    MusicHarness harness;
    const QStringList played = queueEngineIds(QStringLiteral("s"), 25);
    const QStringList appended = queueEngineIds(QStringLiteral("a"), 50);
    harness.addCatalogSongs(played + appended, kQueueEngineLongSong);
    harness.listen();
    harness.call(QStringLiteral("play"), Value{{"ids", queueEngineValue(played)}, {"play", true}});
    // The call above has already used some virtual time, so the remainder up to 40 s is computed
    // instead of a fixed step. The build ends at 2800 + 24 * 1500 = 38,800 ms, so the append
    // begins with no build running.
    harness.advance(40'000 - harness.scheduler.monotonicMs());
    const auto append =
        harness.send(QStringLiteral("addPlay"),
                     Value{{"ids", queueEngineValue(appended)}, {"shouldPlay", true}});
    // The last of the 50 songs goes in at 42,000 + 49 * 1500 = 115,500 ms. The answer is due 250
    // ms after that, at 115,750 ms, which is 75,750 ms after the append was sent at 40,000 ms.
    harness.advance(75'740);
    EXPECT_EQ(append->answers, 0);
    harness.advance(10);
    ASSERT_EQ(append->answers, 1);
    EXPECT_EQ(valueOf(append->result), Value({{"acceptedIds", queueEngineValue(appended)},
                                              {"processedIds", queueEngineValue(appended)}}));

    // The stop, 0.5 s, the one-song queue, 0.3 s, "play"; 2.0 s later the
    // tail one song every 1.5 s. The append: 2.0 s, then one song every
    // 1.5 s; the player plays, so no restoration call.
    QList<TracedCall> expected{{0, QStringLiteral("stop"), {}},
                               {500, QStringLiteral("setQueue"), QStringLiteral("s1")},
                               {800, QStringLiteral("play"), {}}};
    // Song s1 is already in the player through "setQueue", so the tail starts with played.at(1),
    // which is s2.
    for (int k = 0; k < 24; ++k) {
        expected.append({2'800 + 1'500LL * k, QStringLiteral("insertAtTail"), played.at(k + 1)});
    }
    for (int k = 0; k < 50; ++k) {
        expected.append({42'000 + 1'500LL * k, QStringLiteral("insertAtTail"), appended.at(k)});
    }
    const auto &trace = harness.player.trace();
    // Must stop the test on a mismatch: the loop below indexes both lists with the same i and
    // would run past the end of a shorter `expected`.
    ASSERT_EQ(trace.size(), expected.size());
    for (qsizetype i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(trace.at(i), expected.at(i))
            << "call " << i << ": " << trace.at(i).name.toStdString() << " at " << trace.at(i).atMs;
    }
    EXPECT_EQ(queueEngineQueued(harness.player), played + appended);
    EXPECT_FALSE(harness.handler->bookkeeping().queueAppendId.has_value());
}

// ---- an append of 50 with a song change in the middle -----------------------

TEST(QueueEngineAppend, ASongChangeHoldsTheNextInsertAndHeldBackStatesAreSentAtTheEnd) {
    MusicHarness harness;
    const QStringList appended = queueEngineIds(QStringLiteral("a"), 50);
    harness.addCatalogSongs(appended, kQueueEngineLongSong);
    // The current song ends 30 s in.
    harness.player.setQueue({MusicHarness::song(QStringLiteral("now"), 30.0)});
    harness.listen();
    auto started = harness.startPlayback();
    harness.scheduler.runPending();
    // Drops what starting the playback reported, so that the events counted below come from the
    // append period alone.
    harness.clearEvents();

    const auto append =
        harness.send(QStringLiteral("addPlay"), Value{{"ids", queueEngineValue(appended)}});
    // The clock reaches exactly the end of the 30 s song. By then songs up to a19 are queued, the
    // last at 29,000 ms, so the player has a1 to move on to.
    harness.advance(30'000);
    // The song change is news even during an append; the status alone is not.
    EXPECT_EQ(queueEngineCurrent(harness.player), QStringLiteral("a1"));
    EXPECT_EQ(harness.events(), QStringList{QStringLiteral("MPMusicPlaybackStatePlaying")});
    harness.advance(10'000);
    // Paused at 40 s, in the middle of the append. The event list must stay at the one entry from
    // the song change, and the insertion times checked below show that the pause does not slow the
    // append down.
    harness.player.pause();
    harness.scheduler.runPending();
    EXPECT_EQ(harness.events().size(), 1) << "no status event while the append runs";

    // After the hold, the last insertion (k = 49) falls at 32,000 + 1500 * 30 = 77,000 ms, and the
    // answer follows 250 ms later at 77,250 ms. This stops 10 ms short of it.
    harness.advance(77'240 - harness.scheduler.monotonicMs());
    EXPECT_EQ(append->answers, 0);
    harness.advance(10);
    ASSERT_EQ(append->answers, 1);
    EXPECT_EQ(valueOf(append->result), Value({{"acceptedIds", queueEngineValue(appended)},
                                              {"processedIds", queueEngineValue(appended)}}));
    // Up to the change one song every 1.5 s from 2.0 s; the insertion due
    // at 30.5 s waits until 2.0 s after the change, and the rest follow it.
    QList<qint64> expected;
    // Insertion k = 18 falls at 29,000 ms, before the change at 30,000. The next was due at 30,500
    // and moves to 32,000, and the later ones count from there, so the 1.5 s of delay is kept and
    // not caught up.
    for (int k = 0; k < 50; ++k) {
        expected << (k <= 18 ? 2'000 + 1'500LL * k : 32'000 + 1'500LL * (k - 19));
    }
    EXPECT_EQ(queueEngineTimesOf(harness.player, QStringLiteral("insertAtTail")), expected);
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildPauseUntilMs.has_value());
    // The pause made during the append is reported once it let go.
    EXPECT_EQ(harness.events().last(), QStringLiteral("MPMusicPlaybackStatePaused"));
}

// ---- resume when the player never starts ----------------------------------

TEST(QueueEngineResume, APlayerThatKeepsFailingGetsOneRecoveryThenResumeFailed) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    // Putting in the queue is itself recorded by the player. Clearing the log leaves just the
    // calls made by "resume", which are compared in full below.
    harness.player.clearCallLog();
    const PlayerError busy(QString::fromLatin1(platform::error_domain::kPlayer), 1,
                           QStringLiteral("busy"), QStringLiteral("still busy"));
    // Three failures are armed although two attempts are expected. Should the engine try a third
    // time, that attempt would fail as well and appear in the trace, instead of succeeding and
    // hiding the cause.
    harness.player.failNext(Operation::Play, busy);
    harness.player.failNext(Operation::Play, busy);
    harness.player.failNext(Operation::Play, busy);
    const auto outcome = harness.call(QStringLiteral("resume"));
    const auto error = errorOf(outcome.result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("resume_failed"));
    EXPECT_EQ(error->message, QStringLiteral("busy"));
    // The error carries the player's own domain, code and texts along with the queue and playback
    // state, and the details are compared as a whole, so an added or renamed field fails the test.
    const Value details{{"nativeDomain", "MPMusicPlayerControllerErrorDomain"},
                        {"nativeCode", 1},
                        {"nativeDescription", "busy"},
                        {"nativeFailureReason", "still busy"},
                        {"queueCount", 1},
                        {"hasCurrentEntry", true},
                        {"queueStarting", false},
                        {"playbackState", "MPMusicPlaybackStateStopped"}};
    EXPECT_EQ(error->details, details);
    // First attempt at once (the entry made current and prepared first),
    // the recovery 0.3 s later; no third attempt.
    const QList<TracedCall> expected{
        {0, QStringLiteral("setCurrentEntry"), {}},
        {0, QStringLiteral("prepareToPlay"), {}},
        {0, QStringLiteral("play"), {}},
        {0, QStringLiteral("failed:play"), {}},
        {300, QStringLiteral("prepareToPlay"), {}},
        {300, QStringLiteral("play"), {}},
        {300, QStringLiteral("failed:play"), {}},
    };
    EXPECT_EQ(harness.player.trace(), expected);
}

// Covers two edges in one request. With no entries in the queue a single "play" is made and its
// failure is answered directly, and a status outside the named ones is reported as stopped in the
// error details.
TEST(QueueEngineResume, AnEmptyQueueGetsNoRecoveryAndAnUnnamedStatusReadsStopped) {
    MusicHarness harness;
    harness.player.reportStatus(PlaybackStatus::Other);
    harness.player.failNext(Operation::Play,
                            PlayerError(QString::fromLatin1(platform::error_domain::kPlayer), 1,
                                        QStringLiteral("busy")));
    const auto error = errorOf(harness.call(QStringLiteral("resume")).result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->details["queueCount"], Value(0));
    EXPECT_EQ(error->details["playbackState"], Value("MPMusicPlaybackStateStopped"));
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("play")), 1);
}

// ---- forward and previous at both ends -------------------------------------

struct QueueEngineSkipCase {
    // One skip request from a known place. `startIndex` counts from 0 in the queue a, b, c,
    // `status` is the state just before the request, and `playCalls` counts the "play" calls the
    // host makes because of it.
    const char *name;
    const char *method;
    int startIndex;
    PlaybackStatus status;
    QString expectedCurrent;
    PlaybackStatus expectedStatus;
    int playCalls;
};

class QueueEngineSkips : public ::testing::TestWithParam<QueueEngineSkipCase> {};

TEST_P(QueueEngineSkips, MoveAndRestartAsTheRuleSays) {
    const QueueEngineSkipCase &c = GetParam();
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a")),
                             MusicHarness::song(QStringLiteral("b")),
                             MusicHarness::song(QStringLiteral("c"))});
    auto started = harness.startPlayback();
    harness.scheduler.runPending();
    // Walks to the starting entry with the player's own skips and lets each one finish before the
    // next, so index 2 ends on c.
    for (int i = 0; i < c.startIndex; ++i) {
        auto skipped = harness.player.skipToNextEntryAsync();
        harness.scheduler.runPending();
    }
    // Playing is the state the setup already left and pausing is a real player call. Stopped and
    // Other are merely reported, which keeps the current entry where it is.
    if (c.status == PlaybackStatus::Paused) {
        harness.player.pause();
    } else if (c.status != PlaybackStatus::Playing) {
        harness.player.reportStatus(c.status);
    }
    // The setup starts playback, and that must not be counted in `playCalls`.
    harness.player.clearCallLog();
    EXPECT_EQ(valueOf(harness.call(QString::fromUtf8(c.method)).result), Value(nullptr));
    // Lets work that was left over when the answer came run to its end, so that the restart of the
    // song is seen in the entry, the status and the log.
    harness.scheduler.runPending();
    EXPECT_EQ(queueEngineCurrent(harness.player), c.expectedCurrent);
    EXPECT_EQ(harness.player.state().status, c.expectedStatus);
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("play")), c.playCalls);
}

// The pairs show when "play" is called again: a skip from c while playing ends with c restarted,
// the same skip while paused leaves the player stopped. A forward from the stopped state moves to
// b and starts it, while a skip to a neighbour during playback needs no extra start.
INSTANTIATE_TEST_SUITE_P(
    Ends, QueueEngineSkips,
    ::testing::Values(
        // Off the end the player stops; a playing one is started again.
        QueueEngineSkipCase{"forwardAtTheEndWhilePlaying", "forward", 2, PlaybackStatus::Playing,
                            QStringLiteral("c"), PlaybackStatus::Playing, 1},
        QueueEngineSkipCase{"forwardAtTheEndWhilePaused", "forward", 2, PlaybackStatus::Paused,
                            QStringLiteral("c"), PlaybackStatus::Stopped, 0},
        QueueEngineSkipCase{"forwardAtTheStartWhilePlaying", "forward", 0, PlaybackStatus::Playing,
                            QStringLiteral("b"), PlaybackStatus::Playing, 0},
        QueueEngineSkipCase{"forwardWhileStopped", "forward", 0, PlaybackStatus::Stopped,
                            QStringLiteral("b"), PlaybackStatus::Playing, 1},
        // A status the host cannot name is neither stopped nor playing.
        QueueEngineSkipCase{"forwardInAnUnnamedStatus", "forward", 0, PlaybackStatus::Other,
                            QStringLiteral("b"), PlaybackStatus::Other, 0},
        QueueEngineSkipCase{"previousAtTheStart", "previous", 0, PlaybackStatus::Playing,
                            QStringLiteral("a"), PlaybackStatus::Playing, 0},
        QueueEngineSkipCase{"previousAtTheEnd", "previous", 2, PlaybackStatus::Paused,
                            QStringLiteral("b"), PlaybackStatus::Paused, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- skips while the queue is still being put in ---------------------------

struct QueueEngineEarlySkipCase {
    const char *name;
    // The ids played; those in `missing` are not in the catalogue.
    QStringList ids;
    QStringList missing;
    // How many "forward"s are sent, each as soon as the one before it
    // was answered.
    int forwards;
    QString expectedCurrent;
    // When the last forward was answered, in ms after the play's answer.
    qint64 answeredWithinMs;
    // The player's queue once the build has ended.
    QStringList expectedQueue;
};

class QueueEngineEarlySkips : public ::testing::TestWithParam<QueueEngineEarlySkipCase> {};

// A skip sent the moment the first song plays applies to the queue the play
// asked for: the engine puts the next song in at once instead of running off
// the one-song queue's end, and the rest follows in order, each song once.
TEST_P(QueueEngineEarlySkips, LandOnTheQueuesNextSong) {
    const QueueEngineEarlySkipCase &c = GetParam();
    MusicHarness harness;
    for (const QString &id : c.ids) {
        if (!c.missing.contains(id)) {
            harness.catalog.addSong(MusicHarness::song(id, kQueueEngineLongSong));
        }
    }
    const auto played = harness.send(QStringLiteral("play"),
                                     Value{{"ids", queueEngineValue(c.ids)}, {"play", true}});
    harness.scheduler.runPending();
    harness.advance(800);
    ASSERT_EQ(played->answers, 1);
    // Summed over all the forwards of a case, not per request, so the limit for three forwards is
    // three times that for one.
    qint64 waited = 0;
    for (int k = 0; k < c.forwards; ++k) {
        const auto forward = harness.send(QStringLiteral("forward"));
        harness.scheduler.runPending();
        // Advances in small steps so that the waiting time is known to 10 ms. The 10 s cap ends
        // the loop if a skip is not answered, and the assertion below then reports which one it
        // was.
        while (forward->answers == 0 && waited < 10'000) {
            harness.advance(10);
            waited += 10;
        }
        ASSERT_EQ(forward->answers, 1) << k;
    }
    // An upper limit, not an exact time. By the normal pacing s2 would go in 2.0 s after the
    // start, so an answer within 100 ms shows that the skip did not wait for that insertion.
    EXPECT_LE(waited, c.answeredWithinMs);
    EXPECT_EQ(queueEngineCurrent(harness.player), c.expectedCurrent);
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    // Long enough for the remaining songs: five songs at normal pacing are done 8.0 s after the
    // first one starts. The queue is then compared as a whole, which would reveal a song put in
    // twice, once by the skip and once by the build.
    harness.advance(30'000);
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    EXPECT_EQ(queueEngineQueued(harness.player), c.expectedQueue);
    // Repeated after the build has ended, because the later insertions must not move the player
    // away from the song the skip chose.
    EXPECT_EQ(queueEngineCurrent(harness.player), c.expectedCurrent);
}

INSTANTIATE_TEST_SUITE_P(
    WhileBuilding, QueueEngineEarlySkips,
    ::testing::Values(QueueEngineEarlySkipCase{"oneForward",
                                               {QStringLiteral("s1"), QStringLiteral("s2"),
                                                QStringLiteral("s3"), QStringLiteral("s4")},
                                               {},
                                               1,
                                               QStringLiteral("s2"),
                                               100,
                                               {QStringLiteral("s1"), QStringLiteral("s2"),
                                                QStringLiteral("s3"), QStringLiteral("s4")}},
                      QueueEngineEarlySkipCase{
                          "threeForwardsInARow",
                          {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"),
                           QStringLiteral("s4"), QStringLiteral("s5")},
                          {},
                          3,
                          QStringLiteral("s4"),
                          300,
                          {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"),
                           QStringLiteral("s4"), QStringLiteral("s5")}},
                      // Nothing after the first song can be played: the skip waits for
                      // the build to end, then runs off the end and starts the song again.
                      QueueEngineEarlySkipCase{"nothingLeftToPutIn",
                                               {QStringLiteral("s1"), QStringLiteral("s2")},
                                               {QStringLiteral("s2")},
                                               1,
                                               QStringLiteral("s1"),
                                               100,
                                               {QStringLiteral("s1")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- goTo ----------------------------------------------------------------

struct QueueEngineGoToCase {
    // One move from the third of five entries. `moveIndex` is a Value and not an int so that
    // fractions and text can be sent too, and the skip counts are attempts, including one that
    // fails.
    const char *name;
    Value moveIndex;
    QString expectedCurrent;
    int forwardSkips;
    int backwardSkips;
    bool failSecondSkip = false;
};

class QueueEngineGoTo : public ::testing::TestWithParam<QueueEngineGoToCase> {};

TEST_P(QueueEngineGoTo, StepsAsManyTimesAsAskedAndNoMoreThanTheQueueHolds) {
    const QueueEngineGoToCase &c = GetParam();
    MusicHarness harness;
    // Five entries q1 to q5, with two skips to reach q3. From there the cases can move two steps
    // either way before they meet an end.
    QList<platform::Song> songs;
    for (const QString &id : queueEngineIds(QStringLiteral("q"), 5)) {
        songs << MusicHarness::song(id);
    }
    harness.player.setQueue(songs);
    auto started = harness.startPlayback();
    harness.scheduler.runPending();
    auto skipped = harness.player.skipToNextEntryAsync();
    harness.scheduler.runPending();
    auto skippedAgain = harness.player.skipToNextEntryAsync(); // at "q3"
    harness.scheduler.runPending();
    harness.player.clearCallLog();
    // Plants a resume token so that its removal can be seen. It must be gone after each case, even
    // those where goTo makes no skip, such as a move of 0 or a text.
    harness.handler->bookkeeping().playbackResumeId = QUuid::createUuid();
    if (c.failSecondSkip) {
        // The zero delay uses up the first of the two scripted operations, so the first skip goes
        // through and the failure falls on the second. In the other order the very first skip
        // would fail and the player would stay at q3.
        harness.player.delayNext(Operation::Any, 0);
        harness.player.failNext(Operation::Any,
                                PlayerError(QStringLiteral("x"), 1, QStringLiteral("no")));
    }
    // The answer is null in all cases, also for an unusable index or a failing skip, so the result
    // of a move can be read from the player alone.
    EXPECT_EQ(
        valueOf(harness.call(QStringLiteral("goTo"), Value{{"moveIndex", c.moveIndex}}).result),
        Value(nullptr));
    harness.advance(100);
    EXPECT_EQ(queueEngineCurrent(harness.player), c.expectedCurrent);
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("skipToNextEntry")), c.forwardSkips);
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("skipToPreviousEntry")),
              c.backwardSkips);
    EXPECT_FALSE(harness.handler->bookkeeping().playbackResumeId.has_value());
}

// A move of 1.9 makes one skip. The limit for large moves is the size of the queue, not the
// distance to its end: from q3 a move of 1000 makes five skips although q5 is two away, and the
// player stays on q5. A move of 3 whose second skip fails is logged as two skips and ends on q4,
// with the third not tried.
INSTANTIATE_TEST_SUITE_P(
    Moves, QueueEngineGoTo,
    ::testing::Values(QueueEngineGoToCase{"zero", 0, QStringLiteral("q3"), 0, 0},
                      QueueEngineGoToCase{"twoOn", 2, QStringLiteral("q5"), 2, 0},
                      QueueEngineGoToCase{"twoBack", -2, QStringLiteral("q1"), 0, 2},
                      QueueEngineGoToCase{"fractionTruncated", 1.9, QStringLiteral("q4"), 1, 0},
                      // Clamped to the five entries of the queue.
                      QueueEngineGoToCase{"farOn", 1000, QStringLiteral("q5"), 5, 0},
                      QueueEngineGoToCase{"farBack", -1000, QStringLiteral("q1"), 0, 5},
                      QueueEngineGoToCase{"text", "2", QStringLiteral("q3"), 0, 0},
                      // The first failing skip ends the move one entry on.
                      QueueEngineGoToCase{"failureOnTheSecondSkip", 3, QStringLiteral("q4"), 2, 0,
                                          true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::host::music::test
