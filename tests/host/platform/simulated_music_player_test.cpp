/*
 * Drives the simulated player on a virtual clock, so an hour of playback takes no real waiting.
 * The fixture loads a queue and starts it, then each test moves the clock and looks at the current
 * entry, the position, the status or the signals sent. Calls that return a task are run to their
 * end by a helper, except where a test needs to look at the player while the call is still open.
 * Failures, delays and hangs are set on the player before the call they are meant for.
 */
#include "host/platform/simulated_music_player.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::host::platform {
namespace {

using Operation = SimulatedMusicPlayer::Operation;

// The default of 100 s is long enough that tests which are not about time do not reach the end of
// an entry.
Song song(const QString &id, std::optional<double> seconds = 100.0) {
    Song result;
    result.id = id;
    result.title = QStringLiteral("Title ") + id;
    result.artistName = QStringLiteral("Artist");
    result.durationSeconds = seconds;
    return result;
}

// Runs a player call to its end on the virtual clock.
template <typename Call>
void settle(utils::VirtualScheduler &scheduler, Call call, qint64 budgetMs = 0) {
    // The coroutine reports back through these two locals. An exception is kept and thrown again
    // from this function, so that EXPECT_THROW around a settled call can see it.
    bool done = false;
    std::exception_ptr failure;
    // Everything is passed as a parameter and not captured: parameters are moved or copied into
    // the coroutine's frame, while captures would go away with the temporary lambda.
    auto task = [](Call inner, bool *finished, std::exception_ptr *error) -> QCoro::Task<void> {
        try {
            co_await inner();
        } catch (...) {
            *error = std::current_exception();
        }
        *finished = true;
    }(std::move(call), &done, &failure);
    // Runs what is due without moving the clock. With the default budget of 0 the loop below does
    // not run, so a call that needs time fails the check. A budget of 25 would allow three steps,
    // 30 ms in all.
    scheduler.runPending();
    for (qint64 spent = 0; !done && spent < budgetMs; spent += 10) {
        scheduler.advance(10);
    }
    ASSERT_TRUE(done) << "the call did not complete";
    if (failure) {
        std::rethrow_exception(failure);
    }
}

class SimulatedMusicPlayerTest : public ::testing::Test {
protected:
    void load(const QList<Song> &songs) { player.setQueue(songs); }
    void play() {
        settle(scheduler, [this]() { return player.playAsync(); });
    }
    [[nodiscard]] QString currentId() const {
        const auto entry = player.currentEntry();
        // An empty string means either no current entry or an entry without an id; a test that
        // must tell them apart asks for currentEntry itself.
        return entry ? entry->itemId().value_or(QString()) : QString();
    }

    // Declared before the player, which is built on it: members are destroyed in reverse order, so
    // the scheduler outlives the player.
    utils::VirtualScheduler scheduler;
    SimulatedMusicPlayer player{scheduler};
};

TEST_F(SimulatedMusicPlayerTest, PlaysTheQueueInOrderAndStopsAtItsEnd) {
    load({song(QStringLiteral("a"), 10.0), song(QStringLiteral("b"), 5.0)});
    // Loading a queue selects nothing; the first entry becomes current with play.
    EXPECT_FALSE(player.currentEntry().has_value());
    play();
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    scheduler.advance(4'000);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 4.0);
    // 4 s and 6 s make exactly the 10 s of the first entry, so at the boundary the next one is
    // already current, at position 0.
    scheduler.advance(6'000);
    EXPECT_EQ(currentId(), QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(player.playbackTime(), 0.0);
    scheduler.advance(5'000);
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 0.0);
}

TEST_F(SimulatedMusicPlayerTest, RepeatOneReplaysTheSameEntry) {
    load({song(QStringLiteral("a"), 3.0), song(QStringLiteral("b"), 3.0)});
    player.setRepeatMode(RepeatMode::One);
    play();
    // The 3 s entry starts at 0, 3 and 6 s, so after 7 s it is 1 s into its third round.
    scheduler.advance(7'000);
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 1.0);
}

TEST_F(SimulatedMusicPlayerTest, RepeatAllWrapsToTheFirstEntry) {
    load({song(QStringLiteral("a"), 3.0), song(QStringLiteral("b"), 3.0)});
    player.setRepeatMode(RepeatMode::All);
    play();
    // The first entry runs to 3 s, the second to 6 s, and at 6.5 s the first is playing again.
    scheduler.advance(6'500);
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

TEST_F(SimulatedMusicPlayerTest, PauseFreezesThePositionAndPlayGoesOnFromIt) {
    load({song(QStringLiteral("a"), 10.0)});
    play();
    scheduler.advance(3'000);
    player.pause();
    // Longer than the 7 s that were left, so an end still counting during the pause would show.
    scheduler.advance(20'000);
    EXPECT_EQ(player.state().status, PlaybackStatus::Paused);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 3.0);
    play();
    // 3 s were played before the pause, so 7 s remain: 1 ms before that the entry is still
    // current, and the last millisecond ends it.
    scheduler.advance(6'999);
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    scheduler.advance(1);
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
}

TEST_F(SimulatedMusicPlayerTest, SeekingMovesTheEndOfTheEntry) {
    load({song(QStringLiteral("a"), 10.0), song(QStringLiteral("b"), 10.0)});
    play();
    player.setPlaybackTime(9.0);
    scheduler.advance(1'000);
    EXPECT_EQ(currentId(), QStringLiteral("b"));
    // Positions are held within the entry: -5 becomes 0, and 1e9 becomes the 10 s length. The
    // clock does not move before the check, so the entry is still current at its very end.
    player.setPlaybackTime(-5.0);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 0.0);
    player.setPlaybackTime(1e9);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 10.0);
}

// A player that streams its sound is heard 400 ms after a start and 60 ms
// after a seek; a seek during a start is heard with the start. The entry
// ends that much later.
TEST_F(SimulatedMusicPlayerTest, SoundDelaysHoldThePositionUntilTheSoundIsHeard) {
    player.setSoundDelays(400, 60);
    load({song(QStringLiteral("a"), 10.0), song(QStringLiteral("b"), 10.0)});
    play();
    scheduler.advance(100);
    player.setPlaybackTime(2.0);
    // The start is heard at 400 ms and the seek at 100 ms does not put that off. At 399 ms the
    // position still stands at 2.0, and at 500 ms it has run for 100 ms, giving 2.1.
    scheduler.advance(299);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 2.0);
    scheduler.advance(101);
    EXPECT_NEAR(player.playbackTime(), 2.1, 1e-9);
    player.setPlaybackTime(5.0);
    // This seek is made during playback, so only the 60 ms apply: the sound is heard at 560 ms,
    // and the entry ends 5 s later, at 5,560 ms.
    scheduler.advance(60);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 5.0);
    scheduler.advance(100);
    EXPECT_NEAR(player.playbackTime(), 5.1, 1e-9);
    // 4.9 s of sound left, heard from now.
    scheduler.advance(4'899);
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    scheduler.advance(1);
    EXPECT_EQ(currentId(), QStringLiteral("b"));
    // Moving on to the next entry by itself counts as a start too, so its position waits 400 ms
    // before it runs.
    scheduler.advance(400);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 0.0);
    scheduler.advance(100);
    EXPECT_NEAR(player.playbackTime(), 0.1, 1e-9);
}

// A start not yet heard tells when it is (as a player that streams its
// sound tells when its loaded clip starts to run), also with a seek made
// during it; a seek while it plays tells nothing more.
TEST_F(SimulatedMusicPlayerTest, AStartTellsWhenItIsHeard) {
    player.setSoundDelays(400, 60);
    load({song(QStringLiteral("a"), 10.0), song(QStringLiteral("b"), 10.0)});
    int told = 0;
    QObject::connect(&player, &MusicPlayer::stateChanged, [&told]() { ++told; });
    play();
    // Play sends signals of its own, so the count is taken after it and only later ones are
    // compared.
    const int afterPlay = told;
    scheduler.advance(399);
    EXPECT_EQ(told, afterPlay);
    scheduler.advance(1);
    EXPECT_EQ(told, afterPlay + 1);
    settle(scheduler, [this]() { return player.skipToNextEntryAsync(); });
    scheduler.advance(100);
    player.setPlaybackTime(1.0);
    // Taken after the seek, so that a signal from the seek itself would not count. 100 ms have
    // passed since the skip, and the next 300 ms reach the moment the start is heard.
    const int beforeHeard = told;
    scheduler.advance(300);
    EXPECT_EQ(told, beforeHeard + 1);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 1.0);
    player.setPlaybackTime(3.0);
    scheduler.advance(1'000);
    EXPECT_EQ(told, beforeHeard + 1);
}

TEST_F(SimulatedMusicPlayerTest, SkippingPastTheEndStopsUnlessRepeatingAll) {
    load({song(QStringLiteral("a")), song(QStringLiteral("b"))});
    play();
    settle(scheduler, [this]() { return player.skipToNextEntryAsync(); });
    EXPECT_EQ(currentId(), QStringLiteral("b"));
    settle(scheduler, [this]() { return player.skipToNextEntryAsync(); });
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);

    player.setRepeatMode(RepeatMode::All);
    play();
    // The skip lands on the first entry by wrapping round, which shows that play after the stop
    // did not begin at the head of the queue.
    settle(scheduler, [this]() { return player.skipToNextEntryAsync(); });
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    settle(scheduler, [this]() { return player.skipToPreviousEntryAsync(); });
    EXPECT_EQ(currentId(), QStringLiteral("b"));
}

TEST_F(SimulatedMusicPlayerTest, EntriesHoldSongsVideosOrNothing) {
    load({song(QStringLiteral("a"), 1.0)});
    player.appendEntry(MusicVideo{QStringLiteral("v"), QStringLiteral("Video"), 2.0});
    player.appendEntry(std::monostate{});
    play();
    scheduler.advance(1'000);
    ASSERT_TRUE(player.currentEntry().has_value());
    // A video is a current entry with an id but without a song, so code that reads song() must
    // expect null.
    EXPECT_EQ(player.currentEntry()->song(), nullptr);
    EXPECT_EQ(currentId(), QStringLiteral("v"));
    EXPECT_FALSE(player.state().audioVariant.has_value());
    scheduler.advance(2'000);
    ASSERT_TRUE(player.currentEntry().has_value());
    // The entry exists but has no id, which is why its presence is checked separately first.
    EXPECT_FALSE(player.currentEntry()->itemId().has_value());
    // An entry with nothing in it has no end of its own.
    scheduler.advance(600'000);
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

TEST_F(SimulatedMusicPlayerTest, InsertingAtTheTailKeepsTheCurrentEntry) {
    load({song(QStringLiteral("a"))});
    play();
    settle(scheduler, [this]() { return player.insertAtTailAsync(song(QStringLiteral("b"))); });
    ASSERT_EQ(player.entries().size(), 2);
    EXPECT_EQ(currentId(), QStringLiteral("a"));
    Song locked = song(QStringLiteral("c"));
    // A song without play parameters is refused with a PlayerError, and the queue keeps its two
    // entries.
    locked.hasPlayParameters = false;
    EXPECT_THROW(settle(scheduler, [this, locked]() { return player.insertAtTailAsync(locked); }),
                 PlayerError);
    EXPECT_EQ(player.entries().size(), 2);
}

TEST_F(SimulatedMusicPlayerTest, PlayingAnEmptyQueueFails) {
    // The error reaches this line because the helper throws it again after the coroutine has
    // ended.
    EXPECT_THROW(play(), PlayerError);
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
}

TEST_F(SimulatedMusicPlayerTest, SettingTheQueueStopsAndClearsTheCurrentEntry) {
    load({song(QStringLiteral("a"))});
    play();
    int stateChanges = 0;
    int queueChanges = 0;
    // Connected after play, so that its signals are not counted. Stopping and clearing the entry
    // must then arrive as one state change, not two.
    QObject::connect(&player, &MusicPlayer::stateChanged, &player,
                     [&stateChanges]() { ++stateChanges; });
    QObject::connect(&player, &MusicPlayer::queueChanged, &player,
                     [&queueChanges]() { ++queueChanges; });
    load({song(QStringLiteral("b"))});
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
    EXPECT_FALSE(player.currentEntry().has_value());
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(queueChanges, 1);
}

TEST_F(SimulatedMusicPlayerTest, AnInjectedFailureHitsOnlyTheNextMatchingCall) {
    load({song(QStringLiteral("a")), song(QStringLiteral("b"))});
    player.failNext(Operation::Play, PlayerError(QString::fromLatin1(error_domain::kPlayer), 1,
                                                 QStringLiteral("busy")));
    // A call of another kind goes through in between and does not use up the failure meant for
    // play.
    settle(scheduler, [this]() { return player.prepareToPlayAsync(); });
    // Caught by hand, since the code and the domain of the error are checked as well as its type.
    try {
        play();
        FAIL() << "play should have failed";
    } catch (const PlayerError &error) {
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.domain(), QLatin1String(error_domain::kPlayer));
    }
    EXPECT_NE(player.state().status, PlaybackStatus::Playing);
    play();
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

TEST_F(SimulatedMusicPlayerTest, ADelayedCallTakesEffectOnlyAfterItsDelay) {
    load({song(QStringLiteral("a"))});
    player.delayNext(Operation::Any, 400);
    bool done = false;
    // Started directly and not through the helper, which would insist that the call completes at
    // once.
    auto task = [](SimulatedMusicPlayer &target, bool *finished) -> QCoro::Task<void> {
        co_await target.playAsync();
        *finished = true;
    }(player, &done);
    // One millisecond before the delay is over nothing has changed, so the state moves at the end
    // of the delay and not when the call is made.
    scheduler.advance(399);
    EXPECT_FALSE(done);
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
    scheduler.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

TEST_F(SimulatedMusicPlayerTest, AHungCallNeverCompletesUntilReleased) {
    load({song(QStringLiteral("a"))});
    player.hangNext(Operation::SkipToNext);
    bool done = false;
    bool failed = false;
    auto task = [](SimulatedMusicPlayer &target, bool *finished, bool *error) -> QCoro::Task<void> {
        try {
            co_await target.skipToNextEntryAsync();
        } catch (const PlayerError &) {
            *error = true;
        }
        *finished = true;
    }(player, &done, &failed);
    // An hour on the virtual clock; no amount of time completes a hung call, only its release
    // does.
    scheduler.advance(3'600'000);
    EXPECT_FALSE(done);
    EXPECT_EQ(player.hungCallCount(), 1);
    // The release ends the call with a PlayerError before it returns, as the checks below do not
    // turn the scheduler first.
    player.releaseHungCalls();
    EXPECT_TRUE(done);
    EXPECT_TRUE(failed);
    EXPECT_EQ(player.hungCallCount(), 0);
}

TEST_F(SimulatedMusicPlayerTest, AnUnknownStatusIsReportedAsSuch) {
    load({song(QStringLiteral("a"), 10.0)});
    play();
    scheduler.advance(2'000);
    int changes = 0;
    QObject::connect(&player, &MusicPlayer::stateChanged, &player, [&changes]() { ++changes; });
    player.reportStatus(PlaybackStatus::Other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(player.state().status, PlaybackStatus::Other);
    // The clock stops with playback.
    scheduler.advance(20'000);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 2.0);
}

} // namespace
} // namespace lirva::host::platform
