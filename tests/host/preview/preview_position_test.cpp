// Where the preview player keeps the song's position from the output's
// reports: the reset position GStreamer reports as the sound server goes
// away, just before its error, is not where the song was; and where the
// song is while a clip plays, when the reports stand still and catch up in
// bursts after a process's first clip starts.
#include "host/preview/preview_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirva::host::preview {
namespace {

// One step: the player's own move, the output's report (at `atMs` on the
// monotonic clock), a pause where the output stands, or the output asked to
// play on from where it stands (at `atMs`).
struct PositionStep {
    enum class Kind {
        report,
        move,
        stand,
        ask
    };
    Kind kind = Kind::report;
    qint64 ms = 0;
    qint64 atMs = 0;
    [[nodiscard]] bool moved() const { return kind == Kind::move; }
};

struct PositionCase {
    std::string name;
    std::vector<PositionStep> steps;
    qint64 expectedMs = 0;
};

PositionStep report(qint64 ms, qint64 atMs = 0) {
    return PositionStep{PositionStep::Kind::report, ms, atMs};
}

PositionStep move(qint64 ms) {
    return PositionStep{PositionStep::Kind::move, ms, 0};
}

PositionStep stand(qint64 ms) {
    return PositionStep{PositionStep::Kind::stand, ms, 0};
}

PositionStep ask(qint64 atMs) {
    return PositionStep{PositionStep::Kind::ask, 0, atMs};
}

void replay(PreviewPosition &position, const std::vector<PositionStep> &steps) {
    for (const PositionStep &step : steps) {
        switch (step.kind) {
        case PositionStep::Kind::move:
            position.moved(step.ms);
            break;
        case PositionStep::Kind::stand:
            position.stood(step.ms);
            break;
        case PositionStep::Kind::ask:
            position.runsFrom(step.atMs);
            break;
        case PositionStep::Kind::report:
            (void)position.reported(step.ms, step.atMs);
            break;
        }
    }
}

class PreviewPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PreviewPositionTest, KeepsWhereTheSongWasHeard) {
    PreviewPosition position;
    replay(position, GetParam().steps);
    EXPECT_EQ(position.keptMs(), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PreviewPositionTest,
    ::testing::Values(
        PositionCase{"playing_on", {report(100), report(400), report(818)}, 818},
        // The lost server: a reset position, then the error.
        PositionCase{"reset_just_before_the_error", {report(400), report(818), report(116)}, 818},
        PositionCase{"the_reset_reported_twice", {report(818), report(116), report(116)}, 818},
        // Playback went on from the earlier position: it is where the song is.
        PositionCase{"playing_on_after_a_step_back", {report(818), report(116), report(300)}, 300},
        PositionCase{"past_the_kept_position_again", {report(818), report(116), report(900)}, 900},
        // The player's own moves are taken at once.
        PositionCase{"a_seek_back", {report(818), move(200)}, 200},
        PositionCase{"a_new_clip_from_its_start", {report(818), move(0), report(40)}, 40},
        PositionCase{"a_seek_forgets_a_held_step_back",
                     {report(818), report(116), move(500), report(520)},
                     520}),
    [](const ::testing::TestParamInfo<PositionCase> &info) { return info.param.name; });

// The reports of a process's first 30-second clip as the output gave them
// on this machine (from a load at 0 ms): the duration known at 1,166 ms with
// the clip still at 0, the first move at 1,297 ms, then nothing new from
// 1,436 to 1,784 ms and bursts that catch up with the sound by 2,647 ms. The
// sound started at the first move and ran on evenly.
std::vector<PositionStep> firstClipUntil(qint64 atMs) {
    const std::vector<PositionStep> all{move(0),
                                        report(0, 1'166),
                                        report(1, 1'297),
                                        report(139, 1'436),
                                        report(162, 1'784),
                                        report(348, 1'875),
                                        report(510, 1'938),
                                        report(650, 2'016),
                                        report(900, 2'196),
                                        report(1'351, 2'647)};
    std::vector<PositionStep> steps;
    for (const PositionStep &step : all) {
        if (step.moved() || step.atMs <= atMs) {
            steps.push_back(step);
        }
    }
    return steps;
}

struct ClockCase {
    std::string name;
    std::vector<PositionStep> steps;
    // What the output says when the position is read, and when.
    qint64 reportMs = 0;
    qint64 atMs = 0;
    qint64 expectedMs = 0;
};

class PreviewClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PreviewClockTest, ReadsWhereTheSoundIs) {
    const ClockCase &c = GetParam();
    PreviewPosition position;
    replay(position, c.steps);
    EXPECT_EQ(position.nowMs(c.reportMs, c.atMs), c.expectedMs);
}

std::vector<PositionStep> withSteps(std::vector<PositionStep> steps,
                                    const std::vector<PositionStep> &more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PreviewClockTest,
    ::testing::Values(
        // Loaded, not yet heard: it stands where it was put.
        ClockCase{"standing_until_heard", {move(0), report(0, 1'166)}, 0, 1'250, 0},
        // The reports stood at 139 ms for a third of a second: the sound
        // is 488 ms in (it started at 1,297 ms), not 162.
        ClockCase{"through_reports_that_stand_still", firstClipUntil(1'784), 162, 1'784, 488},
        ClockCase{"while_the_reports_catch_up", firstClipUntil(1'875), 348, 1'875, 579},
        // Caught up: the report is the position again.
        ClockCase{"once_the_reports_caught_up", firstClipUntil(2'647), 1'360, 2'656, 1'360},
        // Past the start's first seconds the reports are the position
        // again, also behind the clock (the sound itself stood still).
        ClockCase{"past_the_start_the_reports_again",
                  {move(0), report(1, 1'297), report(139, 1'436)},
                  500,
                  4'400,
                  500},
        // A start whose reports lag longer still is followed by the clock
        // until they catch up.
        ClockCase{"a_start_reported_late_for_two_seconds",
                  {move(0), report(1, 1'297), report(139, 1'436), report(140, 3'200)},
                  140,
                  3'297,
                  2'001},
        // A seek stands at its target until heard to play on from there.
        ClockCase{"a_seek_stands_until_heard",
                  withSteps(firstClipUntil(2'196), {move(10'000), report(10'000, 2'300)}), 10'000,
                  2'400, 10'000},
        ClockCase{"a_seek_heard_runs_on",
                  withSteps(firstClipUntil(2'196), {move(10'000), report(10'001, 2'330)}), 10'001,
                  2'530, 10'201}),
    [](const ::testing::TestParamInfo<ClockCase> &info) { return info.param.name; });

// Where another player would have to be put to be heard with this one: a
// clip asked to play is heard only after the output's start, and a player
// put where this one is heard would stand as long again and play that far
// behind. The starts are as a journey of two programs recorded them (a
// PulseAudio null sink): a follower's seek to 4,147 ms, held while its first
// clip loaded and made at 10,215 ms, was heard at 10,357 ms at 4,151 ms (a
// start of 138 ms); a host's first clip, loaded at 9,023 ms, was heard at
// 9,216 ms at 63 ms (130 ms). The cases read as the clock's do.
class PreviewAimTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PreviewAimTest, IsWhereAClipPutNowWouldSoundWithIt) {
    const ClockCase &c = GetParam();
    PreviewPosition position;
    replay(position, c.steps);
    EXPECT_EQ(position.aimedMs(c.reportMs, c.atMs), c.expectedMs);
}

// Three starts of 130, 138 and 640 ms (the last one slowed by a busy machine).
std::vector<PositionStep> threeStarts() {
    return {move(0),     ask(1'000), report(10, 1'140),
            move(5'000), ask(2'000), report(5'010, 2'148),
            move(9'000), ask(3'000), report(9'010, 3'650)};
}

INSTANTIATE_TEST_SUITE_P(
    Aims, PreviewAimTest,
    ::testing::Values(
        // Put there while paused or loading: it is where it stands.
        ClockCase{"standing_where_put", {move(4'147)}, 4'147, 10'300, 4'147},
        // Asked to play: the song runs on from then, the sound still to come.
        ClockCase{"asked_and_not_yet_heard", {move(4'147), ask(10'215)}, 4'147, 10'300, 4'232},
        // Heard: where it is heard plus its start, on from the ask.
        ClockCase{"heard_after_a_held_seek",
                  {move(4'147), ask(10'215), report(4'151, 10'357)},
                  4'394,
                  10'600,
                  4'532},
        ClockCase{"heard_after_a_start_once_loaded",
                  {move(0), ask(9'023), report(63, 9'216)},
                  1'000,
                  10'153,
                  1'130},
        // The median of the recent starts: one slow start does not count for
        // all.
        ClockCase{"one_slow_start_among_three", threeStarts(), 9'060, 3'700, 9'198},
        // Of two starts, the shorter.
        ClockCase{
            "of_two_starts_the_shorter",
            {move(0), ask(1'000), report(10, 1'140), move(5'000), ask(2'000), report(5'010, 2'282)},
            5'060,
            2'332,
            5'190},
        // The first report that moves can be a late one (a process's first
        // clip, as a journey recorded it: loaded at 8,043 ms, first heard at
        // 8,400 ms at 85 ms): the start is the least its reports show.
        ClockCase{"a_late_first_report",
                  {move(0), ask(8'043), report(85, 8'400), report(300, 8'560), report(700, 8'877)},
                  3'866,
                  12'043,
                  4'000},
        // A start heard more than a second after it was asked stalled.
        ClockCase{
            "a_stall_is_no_start",
            {move(0), ask(1'000), report(10, 1'140), move(5'000), ask(2'000), report(5'010, 3'510)},
            5'060,
            3'560,
            5'190},
        // Paused, it stands where it stopped; played again, it is heard at
        // once (the output kept what follows), so another player would have
        // to stand the output's start ahead of it from the play on.
        ClockCase{"paused", {move(0), ask(1'000), report(10, 1'140), stand(700)}, 700, 5'000, 700},
        ClockCase{"played_after_a_pause",
                  {move(0), ask(1'000), report(10, 1'140), stand(700), ask(5'000)},
                  700,
                  5'050,
                  880},
        // Moved while paused, the output starts afresh: it runs on from the
        // play, its sound still to come.
        ClockCase{"played_after_a_seek_while_paused",
                  {move(0), ask(1'000), report(10, 1'140), stand(700), move(900), ask(5'000)},
                  900,
                  5'050,
                  950},
        // That play heard within 6 ms is no start of the output: the
        // start is still the clip's 130 ms.
        ClockCase{
            "a_play_after_a_pause_is_no_start",
            {move(0), ask(1'000), report(10, 1'140), stand(700), ask(5'000), report(706, 5'006)},
            800,
            5'100,
            930},
        // Paused before it was heard, nothing of the sound is kept.
        ClockCase{"paused_before_it_was_heard",
                  {move(0), ask(1'000), report(10, 1'140), move(4'000), ask(2'000), stand(4'000),
                   ask(5'000)},
                  4'000,
                  5'050,
                  4'050},
        // Heard with no ask before it: no start is known, it is where heard.
        ClockCase{"no_start_known", {move(0), report(5, 100)}, 50, 145, 50}),
    [](const ::testing::TestParamInfo<ClockCase> &info) { return info.param.name; });

// The first report that moves after a load, a seek or a pause says the clip
// is heard (the player tells its listeners then); none before, none after.
TEST(PreviewPositionHeard, OnceWhenTheClipPlaysOnFromWhereItStood) {
    PreviewPosition position;
    position.moved(0);
    EXPECT_FALSE(position.reported(0, 1'166));
    EXPECT_TRUE(position.reported(1, 1'297));
    EXPECT_FALSE(position.reported(139, 1'436));
    position.stood(700);
    EXPECT_FALSE(position.reported(700, 3'000));
    EXPECT_EQ(position.nowMs(700, 4'000), 700);
    EXPECT_TRUE(position.reported(705, 4'010));
    position.moved(20'000);
    EXPECT_FALSE(position.reported(20'000, 4'100));
    EXPECT_TRUE(position.reported(20'003, 4'240));
}

// A clip heard playing whose reports stopped moving has stalled (its output
// stood 400 ms into a resume while it said it played): after 1.5 s without a
// report that moves, it is told where it would be had it played on; not
// while its reports move, nor before it is heard, nor once it stands.
struct StallCase {
    std::string name;
    std::vector<PositionStep> steps;
    qint64 atMs = 0;
    std::optional<qint64> expectedMs;
};

class PreviewStallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(PreviewStallTest, IsWhereAStalledClipWouldBe) {
    PreviewPosition position;
    replay(position, GetParam().steps);
    EXPECT_EQ(position.stalledMs(GetParam().atMs), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, PreviewStallTest,
    ::testing::Values(
        StallCase{"reports_stopped_moving",
                  {move(24'000), ask(10'000), report(24'000, 10'000), report(24'050, 10'180),
                   report(24'150, 10'280), report(24'190, 10'380), report(24'190, 10'480)},
                  11'880,
                  25'690},
        StallCase{"not_yet_for_long",
                  {move(24'000), ask(10'000), report(24'050, 10'180), report(24'190, 10'380)},
                  11'879,
                  std::nullopt},
        StallCase{"reports_moving",
                  {move(0), ask(10'000), report(50, 10'180), report(2'150, 12'280),
                   report(4'150, 14'280)},
                  14'380,
                  std::nullopt},
        StallCase{"never_heard", {move(24'000), ask(10'000)}, 20'000, std::nullopt},
        StallCase{"paused",
                  {move(24'000), ask(10'000), report(24'050, 10'180), stand(24'050)},
                  20'000,
                  std::nullopt}),
    [](const ::testing::TestParamInfo<StallCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::host::preview
