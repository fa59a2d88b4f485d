/*
 * Drives the playback, queue, library and user-token calls of the music channel from the app end
 * and checks the answers, the player's queue and call log, and the handler's bookkeeping. A "play"
 * is answered before its queue is complete, so the tests move the virtual clock before they look
 * at the whole queue. Where a call has to be watched while it waits they use `send`, because
 * `call` runs the clock until the answer is there. Failures and hangs are armed on the player or
 * catalogue ahead of the call they are meant to hit. One parameterised suite destroys the handler
 * while its flows are asleep.
 */
#include "tests/host/music/music_harness.h"

#include "host/platform/player_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::host::music::test {
namespace {

using Operation = platform::SimulatedMusicPlayer::Operation;
using platform::PlaybackStatus;
using toolkit::Value;

// An entry without an item id shows as "-", so it still takes up its place when a queue is
// compared.
QStringList queuedIds(const platform::MusicPlayer &player) {
    QStringList ids;
    for (const auto &entry : player.entries()) {
        ids << entry.itemId().value_or(QStringLiteral("-"));
    }
    return ids;
}

// Gives an empty string both when nothing is current and when the current entry has no id.
QString currentId(const platform::MusicPlayer &player) {
    const auto entry = player.currentEntry();
    return entry ? entry->itemId().value_or(QString()) : QString();
}

// Keeps the order and any empty strings, so a test can send the blank ids an app might send.
Value ids(std::initializer_list<const char *> list) {
    Value value = Value::array();
    for (const char *id : list) {
        value.push_back(id);
    }
    return value;
}

// Follows one build through three moments: just answered, 1.5 s later with only the first song
// queued, and after the tail is in.
TEST(PlayFlow, BuildsTheQueueFirstSongThenTheTailAndReleasesTheBuild) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    harness.listen();
    const auto answer = harness.call(
        QStringLiteral("play"),
        Value{{"ids", ids({"1", "", "2", "3", "4"})}, {"play", true}, {"operationId", "op"}});
    // The answer repeats the request as sent, with the blank id and the unknown "3" that never
    // reach the queue. It therefore says nothing about which songs will play.
    EXPECT_EQ(valueOf(answer.result), Value(ids({"1", "", "2", "3", "4"})));
    auto &bookkeeping = harness.handler->bookkeeping();
    // The build outlives the answer: its id stays set until the tail has been added.
    EXPECT_TRUE(bookkeeping.queueBuildId.has_value());
    EXPECT_EQ(bookkeeping.queuePlaybackOperationId, QStringLiteral("op"));

    harness.advance(1'500);
    // The first song already plays while the tail is still held back, so the queue is short for a
    // while although the build is healthy.
    EXPECT_EQ(queuedIds(harness.player), QStringList{QStringLiteral("1")});
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    EXPECT_TRUE(bookkeeping.isQueueBuilding);

    harness.advance(10'000);
    // "3" is not in the catalogue and is skipped.
    EXPECT_EQ(queuedIds(harness.player),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
    // A finished build gives up its id and its flag. Code that waits for a starting queue depends
    // on this, as the resume tests with a build id that is never released show.
    EXPECT_FALSE(bookkeeping.queueBuildId.has_value());
    EXPECT_FALSE(bookkeeping.isQueueBuilding);
    // The projection id stays after a normal end, whereas a cancelled operation clears it too.
    EXPECT_EQ(bookkeeping.queueProjectionId.has_value(), true);
    // Events are recorded only because `listen` was called before the play.
    EXPECT_TRUE(harness.events().contains(QStringLiteral("MPMusicPlaybackStatePlaying")));
}

// The queue must end up with the second request alone, with neither the old song nor anything from
// the first build.
TEST(PlayFlow, ASecondPlayMakesTheFirstStale) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")});
    harness.player.setQueue({MusicHarness::song(QStringLiteral("old"))});
    // A QCoro task starts running at once, and the task is kept in a local while the player gets
    // going. With the old song playing, the first build has something to stop.
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    // The first build waits for the player to stop, which a hung stop poll
    // cannot shorten: the second call arrives meanwhile.
    harness.call(QStringLiteral("play"),
                 Value{{"ids", ids({"1", "2"})}, {"play", true}, {"operationId", "a"}});
    harness.call(QStringLiteral("play"), Value{{"ids", ids({"9"})}, {"play", true}});
    // The second play carries no operation id, so the "a" of the first must be gone and not left
    // behind for a build it does not belong to.
    EXPECT_FALSE(harness.handler->bookkeeping().queuePlaybackOperationId.has_value());
    // Long enough for the first build to have added "1" and "2" if it had survived.
    harness.advance(20'000);
    EXPECT_EQ(queuedIds(harness.player), QStringList{QStringLiteral("9")});
}

// One failure is armed, so the second attempt meets a working player and the song plays without
// the app doing anything.
TEST(PlayFlow, TheFirstStartFailureIsRetriedOnce) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1")});
    harness.player.failNext(Operation::Play,
                            platform::PlayerError(QStringLiteral("x"), 5, QStringLiteral("no")));
    harness.call(QStringLiteral("play"), Value{{"ids", ids({"1"})}, {"play", true}});
    harness.advance(5'000);
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    // The log counts the failed attempt as well: one failure and one retry make 2.
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("play")), 2);
}

// The right to play is checked before the player is used: an empty call log means that not even a
// stop or a new queue was tried. The call still gets its one answer, which `call` checks.
TEST(PlayFlow, WithoutCatalogueRightsNothingIsTouched) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1")});
    harness.authorization.canPlayCatalog = false;
    harness.call(QStringLiteral("play"), Value{{"ids", ids({"1"})}, {"play", true}});
    harness.advance(5'000);
    EXPECT_TRUE(harness.player.callLog().isEmpty());
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
}

// A flow still waiting on the clock when the flows' owner goes ends with it:
// nothing of it is left on the scheduler, and a call it had not answered
// yet is answered then, without the clock moving. Each case leaves its
// flows asleep on the virtual clock (nothing plays, so the simulated player
// keeps no timer of its own).
struct WaitingFlowCase {
    // Becomes part of the test's name through the generator of the suite, so it must be unique and
    // made of characters GoogleTest accepts there, without spaces or dashes.
    const char *name;
    // Starts the flows; gives the calls still waiting for their answers.
    std::function<std::vector<std::shared_ptr<CallOutcome>>(MusicHarness &)> start;
};

class FlowsEndWithTheirOwner : public ::testing::TestWithParam<WaitingFlowCase> {};

// Resets the handler while its flows sleep, then checks the scheduler and the answers with the
// clock standing still.
TEST_P(FlowsEndWithTheirOwner, WhenTheHandlerGoesNothingIsLeftAsleepAndEveryCallIsAnswered) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const auto waiting = GetParam().start(harness);
    // Runs the flows up to their next sleep without moving time.
    harness.scheduler.runPending();
    QCoreApplication::sendPostedEvents();
    // Fatal checks, since the test would prove nothing if no flow were asleep or if a call had
    // been answered before the handler goes.
    ASSERT_GT(harness.scheduler.pendingCount(), 0u);
    for (const auto &outcome : waiting) {
        ASSERT_EQ(outcome->answers, 0);
    }

    // Only the handler goes. The channels and messengers of the harness stay up, so the last
    // answers can still travel to the app end.
    harness.handler.reset();
    QCoreApplication::sendPostedEvents();

    // A sleeper left here would later wake up in a flow whose owner no longer exists.
    EXPECT_EQ(harness.scheduler.pendingCount(), 0u);
    for (const auto &outcome : waiting) {
        // Exactly one answer: none would leave the app waiting for good, and two would break the
        // rule of one answer per call.
        EXPECT_EQ(outcome->answers, 1);
    }
}

// The first song prepared (not played), the build waits 2,000 ms before the
// rest of the queue.
void prepareBuild(MusicHarness &harness) {
    // `call` returns in the clock step that brings the answer, which leaves the build asleep
    // before its tail.
    harness.call(QStringLiteral("play"), Value{{"ids", ids({"1", "2", "3"})}, {"play", false}});
}

INSTANTIATE_TEST_SUITE_P(
    Flows, FlowsEndWithTheirOwner,
    ::testing::Values(WaitingFlowCase{"aBuildWaitingBeforeItsTail",
                                      [](MusicHarness &harness) {
                                          prepareBuild(harness);
                                          // Empty because the play has been answered already; this
                                          // case is about the sleeping build alone.
                                          return std::vector<std::shared_ptr<CallOutcome>>{};
                                      }},
                      WaitingFlowCase{"anAppendWaitingForTheBuildToLetItIn",
                                      [](MusicHarness &harness) {
                                          prepareBuild(harness);
                                          // Sent and not called: `call` would run the clock until
                                          // the append was answered, and nothing would be left
                                          // waiting.
                                          return std::vector{harness.send(
                                              QStringLiteral("addPlay"),
                                              Value{{"ids", ids({"3"})}, {"play", false}})};
                                      }},
                      WaitingFlowCase{
                          "aResumeWaitingForTheQueueToStart",
                          [](MusicHarness &harness) {
                              // The build is still starting: it waits for
                              // its first song to settle.
                              auto play =
                                  harness.send(QStringLiteral("play"),
                                               Value{{"ids", ids({"1", "2"})}, {"play", false}});
                              // Takes the play as far as its first sleep, so that the resume sent
                              // next finds a queue that is starting. Both calls are then
                              // unanswered, and the test expects an answer to each.
                              harness.scheduler.runPending();
                              QCoreApplication::sendPostedEvents();
                              return std::vector{play, harness.send(QStringLiteral("resume"))};
                          }}),
    [](const ::testing::TestParamInfo<WaitingFlowCase> &info) { return info.param.name; });

// Cancels while the first song plays and the tail is still to come. `call` stops in the step that
// brings the answer, so what is read right after it shows the state at the time of the answer.
TEST(CancelPlaybackOperation, AnswersOnlyAfterTheCancelledBuildEndedAndClearsTheTokens) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    harness.call(QStringLiteral("play"),
                 Value{{"ids", ids({"1", "2", "3"})}, {"play", true}, {"operationId", "op"}});
    harness.advance(1'500); // first song playing, waiting before the tail
    const auto cancel =
        harness.call(QStringLiteral("cancelPlaybackOperation"), Value{{"operationId", "op"}});
    EXPECT_EQ(valueOf(cancel.result), Value(nullptr));
    const auto &bookkeeping = harness.handler->bookkeeping();
    // Already empty with no further time given, which shows that the build had ended before the
    // cancellation was answered.
    EXPECT_FALSE(bookkeeping.queueBuildId.has_value());
    // Cancelling also drops the projection id, which a build that ends by itself keeps.
    EXPECT_FALSE(bookkeeping.queueProjectionId.has_value());
    EXPECT_FALSE(bookkeeping.queuePlaybackOperationId.has_value());
    // More than the tail would have needed, so a queue that still holds only "1" shows that the
    // rest was dropped and not just late.
    harness.advance(10'000);
    EXPECT_EQ(queuedIds(harness.player), QStringList{QStringLiteral("1")});
    // The player keeps playing what it has.
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    // A second cancellation has nothing to match.
    EXPECT_EQ(
        valueOf(
            harness.call(QStringLiteral("cancelPlaybackOperation"), Value{{"operationId", "op"}})
                .result),
        Value(nullptr));
}

// The queue is put straight on the player, so no build id is set and resume has no starting queue
// to wait for.
TEST(Resume, PlaysTheQueueFromItsFirstEntry) {
    MusicHarness harness;
    harness.player.setQueue(
        {MusicHarness::song(QStringLiteral("a")), MusicHarness::song(QStringLiteral("b"))});
    const auto outcome = harness.call(QStringLiteral("resume"));
    EXPECT_EQ(valueOf(outcome.result), Value(nullptr));
    EXPECT_EQ(currentId(harness.player), QStringLiteral("a"));
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
}

TEST(Resume, RecoversOnceFromTheTransientPlayerError) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    // Domain and code choose the path: this pair is taken as passing and play is tried again,
    // while the unrelated domain in the next test is reported to the app. Only one failure is
    // armed, so the second try succeeds.
    harness.player.failNext(
        Operation::Play, platform::PlayerError(QString::fromLatin1(platform::error_domain::kPlayer),
                                               1, QStringLiteral("busy")));
    const auto outcome = harness.call(QStringLiteral("resume"));
    EXPECT_EQ(valueOf(outcome.result), Value(nullptr));
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
}

// A failure that is not the transient one reaches the app with the player's own message and a
// picture of the queue at that time.
TEST(Resume, AnOtherFailureAnswersResumeFailedWithTheQueueDescribed) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    harness.player.failNext(Operation::Play, platform::PlayerError(QStringLiteral("OtherDomain"), 9,
                                                                   QStringLiteral("denied"),
                                                                   QStringLiteral("because")));
    const auto error = errorOf(harness.call(QStringLiteral("resume")).result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("resume_failed"));
    EXPECT_EQ(error->message, QStringLiteral("denied"));
    // Compared as a whole, so a key that is added, dropped or renamed fails the test. `queueCount`
    // is 1 for the single song, and `queueStarting` is false because no build id is set.
    const Value expected{{"nativeDomain", "OtherDomain"},
                         {"nativeCode", 9},
                         {"nativeDescription", "denied"},
                         {"nativeFailureReason", "because"},
                         {"queueCount", 1},
                         {"hasCurrentEntry", true},
                         {"queueStarting", false},
                         {"playbackState", "MPMusicPlaybackStateStopped"}};
    EXPECT_EQ(error->details, expected);
}

TEST(Resume, AHungPlayStillGetsOneAnswerWhenTheCallEnds) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    // The play call neither succeeds nor fails until it is released.
    harness.player.hangNext(Operation::Play);
    const auto outcome = harness.send(QStringLiteral("resume"));
    harness.advance(60'000);
    // A minute passes without an answer: the ten-second limit covers waiting for a queue to start,
    // not a play call that the player holds.
    EXPECT_EQ(outcome->answers, 0);
    harness.player.releaseHungCalls();
    harness.scheduler.runPending();
    EXPECT_EQ(outcome->answers, 1);
    // The released call counts as a failure and not as a late success.
    EXPECT_TRUE(errorOf(outcome->result).has_value());
}

TEST(Resume, APauseMakesAWaitingResumeGiveUp) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    // A queue start that never reaches its tail keeps resume polling.
    harness.handler->bookkeeping().queueBuildId = QUuid::createUuid();
    // The build id was planted by hand with no build behind it, so no flow will clear it and only
    // the pause can end this wait.
    const auto outcome = harness.send(QStringLiteral("resume"));
    harness.advance(1'000);
    EXPECT_EQ(outcome->answers, 0);
    harness.call(QStringLiteral("pause"));
    // Resume notices the pause at its next poll and not at once, so it gets a little time.
    harness.advance(100);
    ASSERT_EQ(outcome->answers, 1);
    const auto error = errorOf(outcome->result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("resume_failed"));
    // Still true, because the planted build id is there when the error is put together.
    EXPECT_EQ(error->details["queueStarting"], Value(true));
}

// Uses a planted build id again, this time with nothing to interrupt the wait, so that the time
// limit is what ends it.
TEST(Resume, GivesUpAfterTenSecondsOfAStartingQueue) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    harness.handler->bookkeeping().queueBuildId = QUuid::createUuid();
    const auto outcome = harness.send(QStringLiteral("resume"));
    // With the 200 ms below this brackets the limit: no answer at 9,900 ms, one by 10,100 ms. The
    // margin leaves room for the polling step.
    harness.advance(9'900);
    EXPECT_EQ(outcome->answers, 0);
    harness.advance(200);
    ASSERT_EQ(outcome->answers, 1);
    const auto error = errorOf(outcome->result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, QStringLiteral("Timed out waiting for the playback queue to start."));
    // The timeout has no player error behind it, so it carries the handler's own domain in the
    // same field the app reads for player failures.
    EXPECT_EQ(error->details["nativeDomain"], Value("LirvaPlaybackErrorDomain"));
}

// Two songs and two skips: the first goes from "a" to "b", the second has nowhere to go.
TEST(Forward, RestartsPlaybackWhenTheSkipRanOffTheEnd) {
    MusicHarness harness;
    harness.player.setQueue(
        {MusicHarness::song(QStringLiteral("a")), MusicHarness::song(QStringLiteral("b"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    harness.call(QStringLiteral("forward"));
    EXPECT_EQ(currentId(harness.player), QStringLiteral("b"));
    harness.call(QStringLiteral("forward"));
    // Off the end the player stopped; forward starts it again.
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
}

// Unlike resume, forward keeps a player failure to itself, and the app gets the same null as after
// a skip that worked.
TEST(Forward, AFailedSkipStillAnswersNull) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    harness.player.failNext(Operation::SkipToNext,
                            platform::PlayerError(QStringLiteral("x"), 1, QStringLiteral("no")));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("forward")).result), Value(nullptr));
}

// `moveIndex` is a signed number of steps from the current entry, not a position in the queue.
TEST(GoTo, StepsThroughTheQueueAndStopsAtTheFirstFailure) {
    MusicHarness harness;
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a")),
                             MusicHarness::song(QStringLiteral("b")),
                             MusicHarness::song(QStringLiteral("c"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    // Two steps forward lead from "a" to "c".
    harness.call(QStringLiteral("goTo"), Value{{"moveIndex", 2}});
    harness.scheduler.runPending();
    EXPECT_EQ(currentId(harness.player), QStringLiteral("c"));
    // The fraction is cut off towards zero, so -1.7 is one step back, from "c" to "b". Rounding it
    // to -2 would end at "a".
    harness.call(QStringLiteral("goTo"), Value{{"moveIndex", -1.7}});
    harness.scheduler.runPending();
    EXPECT_EQ(currentId(harness.player), QStringLiteral("b"));
    harness.player.failNext(Operation::SkipToPrevious,
                            platform::PlayerError(QStringLiteral("x"), 1, QStringLiteral("no")));
    harness.call(QStringLiteral("goTo"), Value{{"moveIndex", -1}});
    harness.scheduler.runPending();
    // The failed step leaves the current entry where it was, and the call itself is still
    // answered.
    EXPECT_EQ(currentId(harness.player), QStringLiteral("b"));
}

// A step count far beyond any real queue must not turn into that many player calls.
TEST(GoTo, AHugeStepCountIsBoundedByTheQueue) {
    MusicHarness harness;
    harness.player.setQueue(
        {MusicHarness::song(QStringLiteral("a")), MusicHarness::song(QStringLiteral("b"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    // Empties the log so that the count below starts with this call.
    harness.player.clearCallLog();
    harness.call(QStringLiteral("goTo"), Value{{"moveIndex", 1e18}});
    harness.scheduler.runPending();
    // The bound is the number of entries and not the distance to the end: from "a" one skip would
    // reach "b", yet 2 are made.
    EXPECT_EQ(harness.player.callLog().count(QStringLiteral("skipToNextEntry")), 2);
}

// "y" is not in the catalogue, so the append has one id to skip between two it can add.
TEST(AddPlay, AppendsPlayableIdsAndReportsWhatItProcessed) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("x"), QStringLiteral("z")});
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    auto task = harness.startPlayback();
    harness.scheduler.runPending();
    const auto outcome =
        harness.send(QStringLiteral("addPlay"), Value{{"ids", ids({"x", "y", "z"})}});
    // 4,500 ms in all, which falls within the pause after the last insertion; the further 1,000 ms
    // go past its end.
    harness.advance(2'000 + 1'500 + 1'000);
    EXPECT_EQ(outcome->answers, 0)
        << "a 1.5 s pause follows the last insertion while ids were skipped";
    harness.advance(1'000);
    ASSERT_EQ(outcome->answers, 1);
    // "y" is processed but not accepted. The two lists let the app tell an id that was tried and
    // skipped from one that was never reached.
    const Value expected{{"acceptedIds", ids({"x", "z"})}, {"processedIds", ids({"x", "y", "z"})}};
    EXPECT_EQ(valueOf(outcome->result), expected);
    EXPECT_EQ(queuedIds(harness.player),
              (QStringList{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("z")}));
    // The append gives its id back when it ends; while an append holds it, another one is turned
    // away.
    EXPECT_FALSE(harness.handler->bookkeeping().queueAppendId.has_value());
}

// A player of preview clips: a song without one is skipped as unplayable,
// by the play flow's first song, its tail and an append alike.
platform::Song songWithPreview(const QString &id) {
    platform::Song song = MusicHarness::song(id);
    // Catalogue songs made by the harness have no previews, so this list is what makes a song
    // playable for such a player.
    song.previews = {platform::Preview{QStringLiteral("http://127.0.0.1:9/") + id + ".m4a"}};
    return song;
}

// Only "2" and "4" have a clip, so the first requested song cannot be the first one played.
TEST(PlayFlow, APlayerOfPreviewsSkipsTheSongsWithoutOne) {
    MusicHarness harness;
    harness.player.setPlaysPreviews(true);
    harness.catalog.addSong(MusicHarness::song(QStringLiteral("1")));
    harness.catalog.addSong(songWithPreview(QStringLiteral("2")));
    harness.catalog.addSong(MusicHarness::song(QStringLiteral("3")));
    harness.catalog.addSong(songWithPreview(QStringLiteral("4")));
    const auto answer = harness.call(QStringLiteral("play"),
                                     Value{{"ids", ids({"1", "2", "3", "4"})}, {"play", true}});
    // All four ids come back although two of them will be skipped.
    EXPECT_EQ(valueOf(answer.result), Value(ids({"1", "2", "3", "4"})));
    harness.advance(10'000);
    EXPECT_EQ(queuedIds(harness.player), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    // The build went past "1" to the first song it could play.
    EXPECT_EQ(currentId(harness.player), QStringLiteral("2"));

    const auto appended = harness.send(QStringLiteral("addPlay"), Value{{"ids", ids({"1", "4"})}});
    harness.advance(10'000);
    ASSERT_EQ(appended->answers, 1);
    // "4" is accepted although it is already in the queue: an append does not filter duplicates.
    // "1" is listed as processed only.
    EXPECT_EQ(valueOf(appended->result),
              Value({{"acceptedIds", ids({"4"})}, {"processedIds", ids({"1", "4"})}}));
}

// Both songs exist in the catalogue, so the missing clips are all that rules them out. With no
// first song to start from, play answers with an error in place of the usual list of ids.
TEST(PlayFlow, APlayerOfPreviewsWithNoSongThatHasOneAnswersNoPlayableSong) {
    MusicHarness harness;
    harness.player.setPlaysPreviews(true);
    harness.addCatalogSongs({QStringLiteral("1"), QStringLiteral("2")});
    const auto answer =
        harness.call(QStringLiteral("play"), Value{{"ids", ids({"1", "2"})}, {"play", true}});
    const auto error = errorOf(answer.result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("play_failed"));
    EXPECT_TRUE(harness.player.entries().isEmpty());
}

// A pause ends an append early, but it is a normal end: the app gets the lists of what was done so
// far and no error.
TEST(AddPlay, APauseStopsTheAppendAtItsNextCheck) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("x"), QStringLiteral("z")});
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    const auto outcome = harness.send(QStringLiteral("addPlay"), Value{{"ids", ids({"x", "z"})}});
    // By now "x" is in and the append is waiting before "z".
    harness.advance(2'500);
    harness.call(QStringLiteral("pause"));
    // Ample time for "z" to follow if the append had gone on.
    harness.advance(5'000);
    ASSERT_EQ(outcome->answers, 1);
    // "z" is missing from both lists because it was never tried, so the app can see where the
    // append stopped.
    const Value expected{{"acceptedIds", ids({"x"})}, {"processedIds", ids({"x"})}};
    EXPECT_EQ(valueOf(outcome->result), expected);
}

// Appends do not queue up behind one another: whichever comes second is refused while the first is
// running.
TEST(AddPlay, OnlyOneOfTwoOverlappingAppendsIsAdmitted) {
    MusicHarness harness;
    harness.addCatalogSongs({QStringLiteral("x")});
    harness.player.setQueue({MusicHarness::song(QStringLiteral("a"))});
    // Left unanswered on purpose, so that it is still in progress when the second one arrives.
    const auto first = harness.send(QStringLiteral("addPlay"), Value{{"ids", ids({"x"})}});
    const auto second = harness.call(QStringLiteral("addPlay"), Value{{"ids", ids({"x"})}});
    // A refused append answers with two empty lists and not with an error. The empty
    // `processedIds` shows that none of its ids was tried.
    const Value empty{{"acceptedIds", Value::array()}, {"processedIds", Value::array()}};
    EXPECT_EQ(valueOf(second.result), empty);
    // The refusal does not disturb the first append, which goes on to add its song.
    harness.advance(5'000);
    ASSERT_EQ(first->answers, 1);
    EXPECT_EQ(valueOf(first->result),
              Value({{"acceptedIds", ids({"x"})}, {"processedIds", ids({"x"})}}));
}

TEST(Library, ListsTheUsersSongs) {
    MusicHarness harness;
    platform::Song song = MusicHarness::song(QStringLiteral("l.1"));
    // Leaves the album unset to show that it reaches the app as an empty string and not as a
    // missing key.
    song.albumTitle.reset();
    harness.catalog.addLibrarySong(song);
    // `isCloudItem` is the text "True" and not a boolean, so a change of type here would break the
    // comparison, as it would an app that reads text.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getSongIds")).result),
              Value::array({Value{{"id", "l.1"}, {"isCloudItem", "True"}}}));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getSongs")).result),
              Value::array({Value{{"id", "l.1"},
                                  {"title", "Song l.1"},
                                  {"artist", "Artist l.1"},
                                  {"albumTitle", ""},
                                  {"isCloudItem", "True"}}}));
    // A library that cannot be read is not an empty one.
    harness.catalog.failNextRequests(
        1, platform::PlayerError(QStringLiteral("x"), 4, QStringLiteral("offline")));
    // The armed failure applies to one request, so it hits this call and not the two above. The
    // error takes its message from the platform and puts domain and code in the details.
    const auto error = errorOf(harness.call(QStringLiteral("getSongIds")).result);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, QStringLiteral("library_request_failed"));
    EXPECT_EQ(error->message, QStringLiteral("offline"));
    EXPECT_EQ(error->details, Value({{"nativeDomain", "x"}, {"nativeCode", 4}}));
}

// The fetch calls answer null whatever happens; the outcome is stored and read back with
// `getLoginRes` or `tryGetUserToken`.
TEST(UserToken, TheFlowStoresTheTokenForTheNextQuery) {
    MusicHarness harness;
    harness.authorization.issuedToken = QStringLiteral("user-token");
    EXPECT_EQ(
        valueOf(harness.call(QStringLiteral("fetchUserToken"), Value{{"developer", "dev"}}).result),
        Value(nullptr));
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("tryGetUserToken")).result), Value("user-token"));
    // The stored result pairs the user token with the developer token it was asked for.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getLoginRes")).result),
              Value({{"user_token", "user-token"}, {"dev_token", "dev"}}));
    // Asking again clears the stored token and result first.
    harness.authorization.issuedToken.reset();
    // With no token to issue the fake throws, yet the answer is still null, so the app has to read
    // the stored result to learn of the failure.
    EXPECT_EQ(
        valueOf(harness.call(QStringLiteral("fetchUserToken"), Value{{"developer", "dev"}}).result),
        Value(nullptr));
    const auto result = valueOf(harness.call(QStringLiteral("getLoginRes")).result);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->contains("error"));
    EXPECT_FALSE(result->contains("user_token"));
    // The token of the first fetch must not survive a failed second one, or the app would go on
    // using it as if it were new.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("tryGetUserToken")).result), Value(nullptr));
    // The interactive flow starts watching the player.
    EXPECT_TRUE(harness.handler->playerEventHandler()->isObserving());
}

TEST(UserToken, TheSilentFlowReportsAnUndeterminedAuthorisation) {
    MusicHarness harness;
    // The fake starts out authorised, so the undecided state has to be set for this test.
    harness.authorization.currentStatus = platform::AuthorizationStatus::NotDetermined;
    harness.call(QStringLiteral("fetchUserTokenSilently"), Value{{"developer", "dev"}});
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("getLoginRes")).result),
              Value({{"error", "MusicAuthorizationNotDetermined"}}));
    // The silent flow only reads the status. A request here would mean that the user could be
    // prompted by a call that promises not to.
    EXPECT_EQ(harness.authorization.requests, 0);
    // Nor does it start watching the player, which the interactive flow does.
    EXPECT_FALSE(harness.handler->playerEventHandler()->isObserving());
}

// The status stays authorised and only the playback capability is missing, which keeps this apart
// from a refused authorisation.
TEST(UserToken, WithoutCataloguePlaybackTheCapabilityErrorIsRecorded) {
    MusicHarness harness;
    harness.authorization.canPlayCatalog = false;
    harness.call(QStringLiteral("fetchUserToken"), Value{{"developer", "dev"}});
    const auto result = valueOf(harness.call(QStringLiteral("getLoginRes")).result);
    ASSERT_TRUE(result.has_value());
    // The key is one flat name with a dot in it, not a nested object. The fake would refuse the
    // token too, with code 1, so the 7 comes from the capability check.
    EXPECT_EQ((*result)["error.code"], Value(7));
    EXPECT_TRUE(result->contains("error.localizedDescription"));
}

} // namespace
} // namespace lirva::host::music::test
