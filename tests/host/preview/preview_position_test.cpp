// Where the preview player keeps the song's position from the output's
// reports: the reset position GStreamer reports as the sound server goes
// away, just before its error, is not where the song was.
#include "host/preview/preview_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirva::host::preview {
namespace {

// One step: the player's own move, or the output's report.
struct PositionStep {
    bool moved = false;
    qint64 ms = 0;
};

struct PositionCase {
    std::string name;
    std::vector<PositionStep> steps;
    qint64 expectedMs = 0;
};

PositionStep report(qint64 ms) {
    return PositionStep{false, ms};
}

PositionStep move(qint64 ms) {
    return PositionStep{true, ms};
}

class PreviewPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PreviewPositionTest, KeepsWhereTheSongWasHeard) {
    PreviewPosition position;
    for (const PositionStep &step : GetParam().steps) {
        if (step.moved) {
            position.moved(step.ms);
        } else {
            position.reported(step.ms);
        }
    }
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

} // namespace
} // namespace lirva::host::preview
