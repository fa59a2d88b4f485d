/*
 * Runs a scripted music player through the harness and checks what its event stream sends: which
 * state texts, with which item, position and generation. The fixture queues two ten-second songs;
 * a test usually listens, starts playback, and lets the scheduler run its pending work before it
 * counts events. Starting already sends events, so a test about a later step clears the recorded
 * ones first. The bookkeeping is shared with the handler, so a test can mark a queue build or an
 * append as under way, which holds some events back and can set a deadline until which the build
 * pauses.
 */
#include "tests/host/music/music_harness.h"

#include "host/music/player_readings.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <sstream>

namespace lirva::host::music::test {
namespace {

using platform::PlaybackStatus;
using toolkit::Value;

const QString kPlaying = QStringLiteral("MPMusicPlaybackStatePlaying");
const QString kPaused = QStringLiteral("MPMusicPlaybackStatePaused");
const QString kStopped = QStringLiteral("MPMusicPlaybackStateStopped");

class PlayerEventStream : public ::testing::Test {
protected:
    // The catalog knows three songs but only "a" and "b" are queued. Work scheduled by the new
    // queue is run here, before a test listens, so that it does not mix with the events the test
    // counts.
    void SetUp() override {
        harness.addCatalogSongs({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        harness.player.setQueue({MusicHarness::song(QStringLiteral("a"), 10.0),
                                 MusicHarness::song(QStringLiteral("b"), 10.0)});
        harness.scheduler.runPending();
    }
    // Starts playback and runs the scheduler until the coroutine has finished. The player and the
    // flag are passed as parameters, not captured: parameters live in the coroutine frame, while
    // captures would die with the temporary lambda. A failed ASSERT returns from this helper only,
    // so the calling test would go on.
    void playNow() {
        bool done = false;
        auto task = [](platform::MusicPlayer &player, bool *finished) -> QCoro::Task<void> {
            co_await player.playAsync();
            *finished = true;
        }(harness.player, &done);
        harness.scheduler.runPending();
        ASSERT_TRUE(done);
    }
    // A reference to the handler's own state: what a test writes here is what the handler reads
    // next.
    QueueBookkeeping &bookkeeping() { return harness.handler->bookkeeping(); }

    MusicHarness harness;
};

TEST_F(PlayerEventStream, SendsOneStateTextPerChangeOutsideBuilds) {
    harness.listen();
    playNow();
    harness.player.pause();
    harness.scheduler.runPending();
    // Playing: one queue change (first entry) and one state change.
    EXPECT_EQ(harness.events(), (QStringList{kPlaying, kPlaying, kPaused}));
}

TEST_F(PlayerEventStream, EachEventCarriesTheItemItsTimesAndTheQueueGeneration) {
    harness.listen();
    playNow();
    ASSERT_FALSE(harness.pushed().empty());
    // A copy, since it is compared again after clearEvents(). Starting sends more than one event,
    // and the last one shows the state once playback has settled.
    const auto started = harness.pushed().back();
    EXPECT_TRUE(started.isPush);
    EXPECT_EQ(started.state, kPlaying);
    EXPECT_EQ(started.itemId, QStringLiteral("a"));
    EXPECT_EQ(started.duration, 10.0);
    EXPECT_EQ(started.position, 0.0);
    EXPECT_EQ(started.item.value("MPMediaItemPropertyTitle", std::string()), "Song a");
    EXPECT_EQ(started.item.value("playbackEntryId", std::string()),
              harness.player.currentEntry()->id.toStdString());
    EXPECT_GE(started.generation, 1);

    // Three seconds in, a pause: same queue, same item, same generation.
    harness.clearEvents();
    // The scheduler counts milliseconds and positions are in seconds, so 3'000 here is the 3.0
    // expected below.
    harness.scheduler.advance(3'000);
    harness.player.pause();
    harness.scheduler.runPending();
    ASSERT_EQ(harness.pushed().size(), 1U);
    EXPECT_EQ(harness.pushed().back().state, kPaused);
    EXPECT_EQ(harness.pushed().back().position, 3.0);
    EXPECT_EQ(harness.pushed().back().generation, started.generation);

    // The next item: a newer generation.
    harness.clearEvents();
    bool done = false;
    auto skip = [](platform::MusicPlayer &player, bool *finished) -> QCoro::Task<void> {
        co_await player.skipToNextEntryAsync();
        *finished = true;
    }(harness.player, &done);
    harness.scheduler.runPending();
    ASSERT_TRUE(done);
    ASSERT_FALSE(harness.pushed().empty());
    EXPECT_EQ(harness.pushed().back().itemId, QStringLiteral("b"));
    // Only an increase is required, not a step of one. The number sent must also equal the
    // handler's current one, so that the app can tell events of an older queue position from the
    // latest.
    EXPECT_GT(harness.pushed().back().generation, started.generation);
    EXPECT_EQ(harness.pushed().back().generation,
              harness.handler->playerEventHandler()->generation());
}

// A seek moves the position without a change of state or song: the app
// still hears it at once, with the new position, on the same generation.
TEST_F(PlayerEventStream, ASeekSendsTheNewPositionAtOnce) {
    harness.listen();
    playNow();
    const long long generation = harness.pushed().back().generation;
    harness.clearEvents();
    harness.scheduler.advance(2'000);
    // The song stands at 2.0 seconds before the call, so 7.25 can only come from the seek. Nothing
    // runs the scheduler afterwards: exactly one event must be there once call() has returned.
    harness.call(QStringLiteral("seekTo"), Value{{"seconds", 7.25}});
    ASSERT_EQ(harness.pushed().size(), 1U);
    EXPECT_EQ(harness.pushed().back().state, kPlaying);
    EXPECT_EQ(harness.pushed().back().itemId, QStringLiteral("a"));
    EXPECT_EQ(harness.pushed().back().position, 7.25);
    EXPECT_EQ(harness.pushed().back().generation, generation);
}

// Not listened to, a seek sends nothing and still answers.
TEST_F(PlayerEventStream, ASeekWithoutAListenerSendsNothing) {
    playNow();
    // A null value is the answer of a successful seek, and the player's time below shows that the
    // seek took place.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("seekTo"), Value{{"seconds", 3.0}}).result),
              Value(nullptr));
    EXPECT_TRUE(harness.pushed().empty());
    EXPECT_EQ(harness.player.playbackTime(), 3.0);
}

TEST_F(PlayerEventStream, AnEmptyQueueSendsNoItem) {
    harness.listen();
    harness.player.setQueue({});
    harness.scheduler.runPending();
    // An empty queue is still announced. The event marks the missing song by an absent id, a null
    // item and a duration of zero.
    ASSERT_FALSE(harness.pushed().empty());
    EXPECT_FALSE(harness.pushed().back().itemId.has_value());
    EXPECT_TRUE(harness.pushed().back().item.is_null());
    EXPECT_EQ(harness.pushed().back().duration, 0.0);
}

TEST_F(PlayerEventStream, AnUnknownStatusHasItsOwnTextOnTheStreamAndReadsStoppedInTheQuery) {
    harness.listen();
    playNow();
    harness.clearEvents();
    harness.player.reportStatus(PlaybackStatus::Other);
    harness.scheduler.runPending();
    // Not "stopped": the app only re-reads the player on this text.
    EXPECT_EQ(harness.events(), QStringList{QStringLiteral("appleMusicPluginPlaying")});
    // The query has no code for this status and answers 0, the same as for a stopped player; only
    // the stream tells the two apart.
    EXPECT_EQ(valueOf(harness.call(QStringLiteral("currentPlayerState")).result), Value(0));
    EXPECT_EQ(playbackStateName(PlaybackStatus::Other), kStopped);
}

TEST_F(PlayerEventStream, DuringABuildNotificationsOfTheSongAndStatusLastSentSendNothing) {
    harness.listen();
    playNow(); // sends "a" playing
    harness.clearEvents();
    // Set by hand: no build runs, but the handler treats each notification as if one did.
    bookkeeping().isQueueBuilding = true;
    for (int i = 0; i < 10; ++i) {
        emit harness.player.queueChanged();
    }
    // All ten notifications repeat "a" playing, which was sent last, so none gets through. As the
    // song did not change, no pause of the build is set either.
    harness.scheduler.runPending();
    EXPECT_EQ(harness.events(), QStringList());
    EXPECT_FALSE(bookkeeping().queueBuildPauseUntilMs.has_value());

    // A status change of the same song is sent.
    harness.clearEvents();
    // pause() notifies by itself and the extra queueChanged() adds a second notification before
    // the scheduler runs, hence two texts below.
    harness.player.pause();
    emit harness.player.queueChanged();
    harness.scheduler.runPending();
    EXPECT_EQ(harness.events(), (QStringList{kPaused, kPaused}));
}

TEST_F(PlayerEventStream, ASongChangeDuringABuildIsSentAndPausesTheBuildForTwoSeconds) {
    harness.listen();
    playNow();
    bookkeeping().isQueueBuilding = true;
    harness.scheduler.advance(1'000);
    harness.clearEvents();
    const qint64 before = harness.scheduler.monotonicMs();
    // One second has passed already, so nine more reach the end of the ten-second song and "b"
    // starts. The deadline counts from that change, not from the earlier reading: before + 9'000 +
    // 2'000. The status stays playing, so the single text is due to the new song alone.
    harness.scheduler.advance(9'000); // the first song ends
    ASSERT_TRUE(bookkeeping().queueBuildPauseUntilMs.has_value());
    EXPECT_EQ(*bookkeeping().queueBuildPauseUntilMs, before + 9'000 + 2'000);
    EXPECT_EQ(harness.events(), QStringList{kPlaying});
    EXPECT_EQ(harness.handler->playerEventHandler()->lastKnownSongId(), QStringLiteral("b"));
}

TEST_F(PlayerEventStream, DuringAnAppendOnlyASongChangeAfterAFirstSightingIsSent) {
    harness.listen();
    playNow();
    harness.clearEvents();
    // A fresh handler state: nothing recorded yet.
    bookkeeping().queueAppendId = QUuid::createUuid();
    harness.player.pause();
    harness.scheduler.runPending();
    EXPECT_TRUE(harness.events().isEmpty()) << "state changes are held back during an append";

    bool done = false;
    auto skip = [](platform::MusicPlayer &player, bool *finished) -> QCoro::Task<void> {
        co_await player.skipToNextEntryAsync();
        *finished = true;
    }(harness.player, &done);
    harness.scheduler.runPending();
    ASSERT_TRUE(done);
    // One text only: the pause held back above is not sent later. It reads paused because skipping
    // did not resume the player. No time has passed since the change, so the deadline is exactly
    // two seconds from now.
    EXPECT_EQ(harness.events(), QStringList{kPaused});
    ASSERT_TRUE(bookkeeping().queueBuildPauseUntilMs.has_value());
    EXPECT_EQ(*bookkeeping().queueBuildPauseUntilMs, harness.scheduler.monotonicMs() + 2'000);
}

TEST_F(PlayerEventStream, AFirstSightingDuringAnAppendIsRecordedSilently) {
    harness.listen();
    // Set before playback starts, so "a" is the first song the handler meets during the append. It
    // is remembered, to give later songs something to differ from, but neither sent nor taken as a
    // reason to pause.
    bookkeeping().queueAppendId = QUuid::createUuid();
    playNow();
    EXPECT_TRUE(harness.events().isEmpty());
    EXPECT_EQ(harness.handler->playerEventHandler()->lastKnownSongId(), QStringLiteral("a"));
    EXPECT_FALSE(bookkeeping().queueBuildPauseUntilMs.has_value());
}

TEST_F(PlayerEventStream, ListeningTwiceKeepsOneObservationAndTheNewestListener) {
    harness.listen();
    harness.listen();
    playNow();
    // A single observation sends two texts for a start, as in the first test; a second pair of
    // subscriptions would make it four.
    harness.scheduler.runPending();
    // One pair of subscriptions: each change is sent once, not twice.
    EXPECT_EQ(harness.events(), (QStringList{kPlaying, kPlaying}));
    EXPECT_TRUE(harness.handler->playerEventHandler()->isObserving());
}

TEST_F(PlayerEventStream, ListeningOrCancellingAgainSucceedsAndPrintsNothing) {
    std::ostringstream out;
    PlayerChannelEventHandler *events = harness.handler->playerEventHandler().get();
    // Anything the handler prints goes to this stream, so the last check can prove that it stayed
    // silent.
    events->setStandardOutput(out);
    // The app listens again at every start of its player, and cancels at
    // its end: neither is an error worth a line on the terminal.
    EXPECT_FALSE(events->onListen(toolkit::Value{}, nullptr).has_value());
    EXPECT_FALSE(events->onListen(toolkit::Value{}, nullptr).has_value());
    EXPECT_TRUE(events->isObserving());
    // An empty optional means success. The first cancel ends the observation that two listens had
    // started, so observations are not counted; the second finds nothing to end and must still
    // succeed.
    EXPECT_FALSE(events->onCancel(toolkit::Value{}).has_value());
    EXPECT_FALSE(events->onCancel(toolkit::Value{}).has_value());
    EXPECT_FALSE(events->isObserving());
    EXPECT_EQ(out.str(), "");
}

TEST(PlayerEventDebugLine, QuotesAndEscapesLikeADebugForm) {
    // The text is put in quotes and followed by a real line break. Inside it, quotes and
    // backslashes gain a backslash, while a line break or tab becomes a backslash and a letter:
    // three characters a, break, b are written as a, backslash, n, b.
    const std::vector<std::pair<QString, std::string>> cases{
        {QStringLiteral("plain"), "\"plain\"\n"},
        {QStringLiteral("say \"hi\"\\ok"), "\"say \\\"hi\\\"\\\\ok\"\n"},
        {QStringLiteral("a\nb\tc"), "\"a\\nb\\tc\"\n"},
    };
    for (const auto &[text, expected] : cases) {
        std::ostringstream out;
        PlayerChannelEventHandler::writeDebugLine(out, text);
        EXPECT_EQ(out.str(), expected);
    }
}

TEST_F(PlayerEventStream, CancellingStopsTheEvents) {
    auto *subscription = harness.listen();
    subscription->cancel();
    // Gives work left over from cancelling a chance to run before the observation is checked.
    harness.scheduler.runPending();
    EXPECT_FALSE(harness.handler->playerEventHandler()->isObserving());
    playNow();
    EXPECT_TRUE(harness.events().isEmpty());
}

TEST_F(PlayerEventStream, WithoutAUsageDescriptionListeningSucceedsButSendsNothing) {
    // Must happen before listen(), which is where the missing entry has to take effect. The app
    // sees no error, only a stream that stays silent because no observation was started.
    harness.bundleInfo.remove(QString::fromLatin1(platform::kMusicUsageDescriptionKey));
    auto *subscription = harness.listen();
    int errors = 0;
    QObject::connect(subscription, &toolkit::EventSubscription::error, subscription,
                     [&errors]() { ++errors; });
    playNow();
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(harness.events().isEmpty());
    EXPECT_FALSE(harness.handler->playerEventHandler()->isObserving());
}

TEST_F(PlayerEventStream, NotificationsFromAnotherThreadAreHandledOnTheMainThread) {
    harness.listen();
    playNow();
    harness.clearEvents();
    std::unique_ptr<QThread> notifier(
        QThread::create([this]() { emit harness.player.stateChanged(); }));
    notifier->start();
    // Waiting for the thread guarantees that the signal has been emitted, so an empty list below
    // means that handling was deferred, not that the thread was late.
    notifier->wait();
    EXPECT_TRUE(harness.events().isEmpty()) << "nothing is sent from the notifying thread";
    // Runs the deferred handling on the test's own thread. The player is still playing, yet the
    // repeated state is sent, since no build or append is under way.
    harness.scheduler.runPending();
    EXPECT_EQ(harness.events(), QStringList{kPlaying});
}

TEST(PlayerEventErrors, DescriptionsAreTheOnesTheAppKnows) {
    const EventHandlerError already(EventHandlerError::Code::alreadyObserving);
    const EventHandlerError notStarted(EventHandlerError::Code::observingNotStarted);
    // what() is measured in bytes, whereas description() is indexed by UTF-16 unit. The two counts
    // differ for text outside ASCII, which the character checked below belongs to.
    EXPECT_EQ(std::string(already.what()).size(), 36U);
    EXPECT_EQ(std::string(notStarted.what()).size(), 75U);
    EXPECT_EQ(already.description().at(12), QChar(0x0441));
}

} // namespace
} // namespace lirva::host::music::test
