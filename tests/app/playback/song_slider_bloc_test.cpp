// The position slider's bloc on the virtual clock: re-reads, the tick, drags
// and their one debounced seek, the remote-control estimate, and the time
// texts of its labels.
#include "app/playback/song_slider_bloc.h"

#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace lirva::app::playback {
namespace {

// A player whose answers the test sets; in remote-control mode its position
// is estimated from the virtual clock, as the current-play bloc estimates it.
class SliderTestPlayer final : public SongSliderPlayer {
public:
    explicit SliderTestPlayer(utils::Scheduler &clock) : clock_(clock) {}

    bool remote = false;
    // An empty value stands for a player that gives no answer, which is not the same as position
    // 0.
    std::optional<double> nativePosition;
    std::optional<double> nativeDuration;
    // Only the position read fails; the duration read still answers.
    bool failReads = false;
    // The remote estimate: a recorded position, when, and whether it plays.
    double remoteRecorded = 0;
    // In milliseconds of the monotonic clock, while `remoteRecorded` is in seconds.
    qint64 remoteRecordedAt = 0;
    bool remotePlaying = false;
    std::optional<double> remoteDuration;
    std::vector<double> seeks;
    std::vector<double> remoteSeeks;

    [[nodiscard]] bool isRemoteControlMode() const override { return remote; }
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const override {
        // The estimate is the recorded position plus the time played since, capped at the duration
        // if there is one. With 115 recorded at 0 ms, the clock at 250 ms gives 115.25.
        double position = remoteRecorded;
        if (remotePlaying) {
            position += double(clock_.monotonicMs() - remoteRecordedAt) / 1000.0;
        }
        if (remoteDuration) {
            position = std::min(position, *remoteDuration);
        }
        return position;
    }
    [[nodiscard]] std::optional<double> remoteTrackDuration() const override {
        return remoteDuration;
    }
    QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() override {
        // Inside a coroutine the exception is kept in the task and reaches the caller at its
        // `co_await`, not at the call itself.
        if (failReads) {
            throw std::runtime_error("player gone");
        }
        co_return nativePosition;
    }
    QCoro::Task<std::optional<double>> currentTrackDurationAsync() override {
        co_return nativeDuration;
    }
    void seekRemoteControlTo(double seconds) override {
        remoteSeeks.push_back(seconds);
        // Position and time are recorded together. With the old time left in place, the seconds
        // played before the seek would be added on top of the new position.
        remoteRecorded = seconds;
        remoteRecordedAt = clock_.monotonicMs();
    }
    // Declines each seek, so the local drags in these tests end in `seekToAsync`.
    QCoro::Task<bool> seekListeningControllerTo(double) override { co_return false; }
    QCoro::Task<void> seekToAsync(double seconds) override {
        seeks.push_back(seconds);
        // The seek takes effect at once, so a tick that follows reads the new place.
        nativePosition = seconds;
        co_return;
    }

private:
    utils::Scheduler &clock_;
};

struct SliderRig {
    // The clock comes first because the player and the bloc both hold a reference to it; members
    // are destroyed in reverse, so it also goes last.
    utils::VirtualScheduler clock;
    SliderTestPlayer player{clock};
    SongSliderBloc bloc{player, clock};

    void add(std::shared_ptr<SongSliderEvent> event) { bloc.add(std::move(event)); }
    // `run(0)` carries out what is already due without moving the time, which shows whether a
    // handler acts at once or waits for a debounce.
    void run(qint64 ms) { clock.advance(ms); }
    // A first song: read once the change debounce has passed.
    void start(double position, double duration) {
        // The answers are set before the event is added, and 250 ms is exactly the change
        // debounce, so a model is in place on return.
        player.nativePosition = position;
        player.nativeDuration = duration;
        add(std::make_shared<ChangeSongSliderEvent>());
        run(250);
    }
    // Empty both when there is no model and when the model has no position.
    [[nodiscard]] std::optional<double> position() const {
        return bloc.state().data() ? bloc.state().data()->position : std::nullopt;
    }
};

TEST(SongSliderBloc, StartsLoadingWithoutAModelAndIgnoresTicksDragsAndSeeksUntilOne) {
    SliderRig rig;
    EXPECT_TRUE(rig.bloc.state().isLoading());
    EXPECT_FALSE(rig.bloc.state().data());
    rig.player.nativePosition = 12;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.add(std::make_shared<DragDropSongSliderEvent>(40));
    rig.add(std::make_shared<SeekSongSliderEvent>(40));
    // Longer than the 250 ms debounces, so a seek that was merely delayed would show up as well.
    rig.run(1000);
    EXPECT_FALSE(rig.bloc.state().data());
    EXPECT_TRUE(rig.player.seeks.empty());
}

struct ChangeCase {
    const char *name;
    std::optional<double> position;
    std::optional<double> duration;
    double expectedPosition;
    double expectedDuration;
};

class SongSliderChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SongSliderChange, ReadsThePlayerAfterTheDebounceAndClampsIntoTheSong) {
    const auto &c = GetParam();
    SliderRig rig;
    rig.player.nativePosition = c.position;
    rig.player.nativeDuration = c.duration;
    rig.add(std::make_shared<ChangeSongSliderEvent>());
    // Stops 1 ms short of the debounce; together with the next step this pins the read to exactly
    // 250 ms.
    rig.run(249);
    EXPECT_FALSE(rig.bloc.state().data()) << "read before the debounce ended";
    rig.run(1);
    ASSERT_TRUE(rig.bloc.state().data());
    EXPECT_FALSE(rig.bloc.state().isLoading());
    EXPECT_EQ(*rig.bloc.state().data(), (SongSliderModel{c.expectedPosition, c.expectedDuration}));
}

// Positions are held between 0 and the duration: -4 becomes 0 and 203.5 of 200 becomes 200. If the
// player knows nothing, both values are 0, and a length of 0 forces the position to 0 too.
INSTANTIATE_TEST_SUITE_P(Reads, SongSliderChange,
                         ::testing::Values(ChangeCase{"inside", 30.5, 200, 30.5, 200},
                                           ChangeCase{"negative", -4, 200, 0, 200},
                                           ChangeCase{"reportedLate", 203.5, 200, 200, 200},
                                           ChangeCase{"nothingKnown", std::nullopt, std::nullopt, 0,
                                                      0},
                                           ChangeCase{"zeroLength", 3, 0, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SongSliderBloc, ABurstOfChangesReadsOnce250MsAfterTheLast) {
    SliderRig rig;
    rig.start(1, 100);
    int states = 0;
    QObject context;
    // Listening starts after the first song is read, so the states of that read are not counted.
    rig.bloc.listen(&context, [&states](const SongSliderState &) { ++states; });
    for (int i = 0; i < 4; ++i) {
        rig.player.nativePosition = 10.0 + i;
        rig.add(std::make_shared<ChangeSongSliderEvent>());
        rig.run(100);
    }
    EXPECT_EQ(states, 0);
    // The changes came at 0, 100, 200 and 300 ms, and the clock stands at 400. Each one restarted
    // the debounce, so the single read is due at 550 ms.
    rig.run(150);
    // One read: loading, then the model of the last position.
    EXPECT_EQ(states, 2);
    EXPECT_EQ(rig.position(), 13.0);
}

TEST(SongSliderBloc, DragStepsFollowTheFingerAndSeekOnce250MsAfterTheLastStep) {
    SliderRig rig;
    rig.start(5, 180);
    for (const double step : {20.0, 40.0, 60.0}) {
        rig.add(std::make_shared<DragDropSongSliderEvent>(step));
        // No time passes here: the bar must follow a drag step at once, and only the seek is
        // debounced.
        rig.run(0);
        EXPECT_EQ(rig.position(), step) << "the bar lags the finger";
        rig.run(100);
    }
    // The last step was at 200 ms: its seek is due at 450 ms.
    rig.run(149);
    EXPECT_TRUE(rig.player.seeks.empty());
    rig.run(1);
    EXPECT_EQ(rig.player.seeks, (std::vector<double>{60}));
    EXPECT_EQ(rig.position(), 60.0);
}

TEST(SongSliderBloc, ATickDuringADragShowsThePlayerUntilTheNextStepAndNeverSeeksTwice) {
    SliderRig rig;
    rig.start(10, 180);
    rig.add(std::make_shared<DragDropSongSliderEvent>(90));
    rig.run(100);
    // The player has not moved yet: the tick redraws its position.
    rig.player.nativePosition = 11;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    EXPECT_EQ(rig.position(), 11.0);
    rig.add(std::make_shared<DragDropSongSliderEvent>(95));
    rig.run(0);
    EXPECT_EQ(rig.position(), 95.0);
    // The step to 90 at 0 ms would have sought at 250 ms, but the step to 95 at 100 ms replaced
    // it. The clock now reaches 350 ms, past both due times, and only 95 was sought.
    rig.run(250);
    EXPECT_EQ(rig.player.seeks, (std::vector<double>{95}));
    // After the seek the tick reads the new place.
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    EXPECT_EQ(rig.position(), 95.0);
}

TEST(SongSliderBloc, ADragPastTheEndIsDrawnAtTheEnd) {
    SliderRig rig;
    rig.start(10, 120);
    rig.add(std::make_shared<DragDropSongSliderEvent>(500));
    rig.run(0);
    // The model caps the drag at the duration, so 500 in a song of 120 is drawn at 120.
    EXPECT_EQ(rig.position(), 120.0);
}

TEST(SongSliderBloc, ATickWithoutAnAnswerKeepsTheLastPosition) {
    SliderRig rig;
    rig.start(42, 120);
    // No answer must not be read as 0, or the bar would jump to the start of the song.
    rig.player.nativePosition.reset();
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    EXPECT_EQ(rig.position(), 42.0);
}

// The first song after a stop: the change read the player while it was
// still loading the song, so its length was 0; the ticks learn it.
TEST(SongSliderBloc, ALengthReadAsZeroWhileTheSongLoadedIsReadAgainByTheNextTick) {
    SliderRig rig;
    // Leaves a model whose length is 0, the state from which a tick has to ask for the length
    // again.
    rig.start(0, 0);
    rig.player.nativePosition = 5;
    rig.player.nativeDuration = 30;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    ASSERT_TRUE(rig.bloc.state().data());
    EXPECT_EQ(*rig.bloc.state().data(), (SongSliderModel{5, 30}));
    // Once known, a tick reads the position alone.
    rig.player.nativeDuration = 0;
    // With the player now reporting a length of 0, a tick that still read the length would
    // overwrite the 30.
    rig.player.nativePosition = 6;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    EXPECT_EQ(*rig.bloc.state().data(), (SongSliderModel{6, 30}));
}

TEST(SongSliderBloc, InRemoteControlModeTheSliderAdvancesFromTheEstimateAndStopsAtTheEnd) {
    SliderRig rig;
    rig.player.remote = true;
    rig.player.remoteRecorded = 115;
    rig.player.remoteRecordedAt = 0;
    rig.player.remotePlaying = true;
    rig.player.remoteDuration = 120;
    rig.add(std::make_shared<ChangeSongSliderEvent>());
    rig.run(250);
    EXPECT_EQ(rig.position(), 115.25);
    // The tick at each whole second reads the estimate at once.
    std::vector<double> seen;
    for (int second = 0; second < 8; ++second) {
        // The debounce already used 250 ms, so the first step of 750 brings the clock to one whole
        // second. The ticks then fall at 1 to 8 s: 115 + 1 = 116 up to 120 at 5 s, where the cap
        // holds it.
        rig.run(second == 0 ? 750 : 1000);
        rig.add(std::make_shared<PositionSongSliderEvent>());
        rig.run(0);
        seen.push_back(*rig.position());
    }
    EXPECT_EQ(seen, (std::vector<double>{116, 117, 118, 119, 120, 120, 120, 120}));
    // Nothing native was read or sought.
    EXPECT_TRUE(rig.player.seeks.empty());
}

TEST(SongSliderBloc, ARemoteSeekMovesTheEstimateNotTheLocalPlayer) {
    SliderRig rig;
    rig.player.remote = true;
    rig.player.remoteDuration = 300;
    rig.add(std::make_shared<ChangeSongSliderEvent>());
    rig.run(250);
    rig.add(std::make_shared<DragDropSongSliderEvent>(200));
    // The remote is not playing, so the estimate stays exactly at the 200 it was moved to when the
    // debounced seek ran.
    rig.run(250);
    EXPECT_EQ(rig.player.remoteSeeks, (std::vector<double>{200}));
    EXPECT_TRUE(rig.player.seeks.empty());
    EXPECT_EQ(rig.position(), 200.0);
}

TEST(SongSliderBloc, AFailedReadEndsInTheErrorStateAndLaterEventsProceed) {
    SliderRig rig;
    rig.start(10, 100);
    rig.player.failReads = true;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    EXPECT_TRUE(rig.bloc.state().error());
    // The error is set beside the old data and does not replace it, so the slider keeps its last
    // position.
    EXPECT_EQ(rig.position(), 10.0);
    rig.player.failReads = false;
    rig.player.nativePosition = 30;
    rig.add(std::make_shared<PositionSongSliderEvent>());
    rig.run(0);
    // The next good read clears the error without a new change event.
    EXPECT_FALSE(rig.bloc.state().error());
    EXPECT_EQ(rig.position(), 30.0);
}

struct TextCase {
    const char *name;
    std::optional<double> position;
    double duration;
    const char *elapsed;
    const char *remaining;
    const char *total;
};

class SongSliderTimeTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SongSliderTimeTexts, ReadAsMinutesAndTwoDigitSeconds) {
    const auto &c = GetParam();
    const SongSliderModel model{c.position, c.duration};
    // The method names need care: `startTrackDuration` is the time elapsed, `endTrackDuration` the
    // time remaining with a minus sign, and `trackDuration` the total.
    EXPECT_EQ(model.startTrackDuration(), QString::fromUtf8(c.elapsed));
    EXPECT_EQ(model.endTrackDuration(), QString::fromUtf8(c.remaining));
    EXPECT_EQ(model.trackDuration(), QString::fromUtf8(c.total));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Seconds are cut, not rounded, and the total then gains one: 215.2 gives 215 + 1 = 216, or 3:36.
// The rest is cut after subtracting: 215.4 - 150 = 65.4 gives -1:05, and 0.7 gives 0:00 without a
// sign. Minutes run on past an hour, so 3600 reads 60:00. A missing or NaN position leaves no
// remaining time to show, and a length that is not finite empties the remaining and total texts to
// 0:00.
INSTANTIATE_TEST_SUITE_P(
    Labels, SongSliderTimeTexts,
    ::testing::Values(TextCase{"zero", 0, 0, "0:00", "0:00", "0:01"},
                      TextCase{"almostAMinute", 59.9, 59.9, "0:59", "0:00", "1:00"},
                      TextCase{"aMinute", 60, 60, "1:00", "0:00", "1:01"},
                      TextCase{"lastSecondOfAnHour", 3599, 3599, "59:59", "0:00", "60:00"},
                      TextCase{"anHour", 3600, 3600, "60:00", "0:00", "60:01"},
                      TextCase{"tenSecondsLeftNoLeadingZero", 0, 9, "0:00", "-0:09", "0:10"},
                      TextCase{"totalAddsOneSecond", 0, 215.2, "0:00", "-3:35", "3:36"},
                      TextCase{"totalJustBelowTheNextSecond", 0, 214.99, "0:00", "-3:34", "3:35"},
                      TextCase{"elapsedTruncates", 187.9, 215.2, "3:07", "-0:27", "3:36"},
                      TextCase{"remainingTruncates", 150, 215.4, "2:30", "-1:05", "3:36"},
                      TextCase{"underASecondLeft", 214.5, 215.2, "3:34", "0:00", "3:36"},
                      TextCase{"noPosition", std::nullopt, 215.2, "0:00", "0:00", "3:36"},
                      TextCase{"positionNotANumber", kNaN, 215.2, "0:00", "0:00", "3:36"},
                      TextCase{"unknownLength", 10, kNaN, "0:10", "0:00", "0:00"},
                      TextCase{"endlessLength", 10, kInf, "0:10", "0:00", "0:00"}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the upper bound is applied here: 150 becomes 100 but -3 stays. The change test above shows
// that a negative position read from the player still ends up as 0.
TEST(SongSliderModel, AddPositionLowersToTheDurationOnly) {
    const SongSliderModel model{10, 100};
    EXPECT_EQ(model.addPosition(150), (SongSliderModel{100, 100}));
    EXPECT_EQ(model.addPosition(-3), (SongSliderModel{-3, 100}));
}

} // namespace
} // namespace lirva::app::playback
