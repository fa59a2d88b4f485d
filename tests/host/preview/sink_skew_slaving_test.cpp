// How far the preview player's audio sink moves its write point on each
// reading of the two clocks: as GStreamer's skew slaving for what a skew can
// be, nothing for a reading of the sound server's clock hours away (libpulse
// read a flushed stream, just uncorked, as about 1,281,696 hours on, and the
// sink's own slaving wrote the clip that far ahead: the stream stood still).
#include "host/preview/sink_skew_slaving.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lirva::host::preview {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// A reading (pipeline's and server's clock, in ns since the calibration)
// and the move asked for it, or a resync of the sink.
struct SlavingStep {
    bool discont = false;
    std::uint64_t externalNs = 0;
    std::uint64_t internalNs = 0;
    std::int64_t expectedSkewNs = 0;
};

struct SlavingCase {
    std::string name;
    std::vector<SlavingStep> steps;
    std::uint64_t leftOut = 0;
};

SlavingStep reading(std::uint64_t externalNs, std::uint64_t internalNs,
                    std::int64_t expectedSkewNs = 0) {
    return SlavingStep{false, externalNs, internalNs, expectedSkewNs};
}

SlavingStep resync() {
    return SlavingStep{true};
}

// 1,281,696 hours in ns, as libpulse read the stream's time.
constexpr std::uint64_t kWrongReadingNs = 1'281'696ULL * 3'600ULL * 1'000'000'000ULL;

class SinkSkewSlavingTest : public ::testing::TestWithParam<SlavingCase> {};

TEST_P(SinkSkewSlavingTest, MovesTheWritePointBySaneSkewsOnly) {
    SinkSkewSlaving slaving;
    const auto &steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SlavingStep &step = steps[i];
        if (step.discont) {
            slaving.discont();
            continue;
        }
        EXPECT_EQ(slaving.observe(step.externalNs, step.internalNs), step.expectedSkewNs)
            << "step " << i;
    }
    EXPECT_EQ(slaving.leftOut(), GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, SinkSkewSlavingTest,
    ::testing::Values(
        // Within half the 40 ms tolerance: left alone.
        SlavingCase{"in_step",
                    {reading(1'000 * kMs, 1'005 * kMs), reading(2'000 * kMs, 1'990 * kMs)}},
        // The first reading after a resync is the average: 30 ms ahead is
        // moved on whole, 30 ms behind back whole.
        SlavingCase{"ahead_at_once", {reading(500 * kMs, 530 * kMs, 30 * kMs)}},
        SlavingCase{"behind_at_once", {reading(500 * kMs, 470 * kMs, -30 * kMs)}},
        // A drift builds up in the running average (31 parts old to 1 new):
        // 640 ms brings it to 20 ms, not past the bound; once more to
        // 39.375 ms, moved whole, and the average starts from 0 again.
        SlavingCase{"drift_through_the_average",
                    {reading(1'000 * kMs, 1'000 * kMs), reading(2'000 * kMs, 2'640 * kMs),
                     reading(3'000 * kMs, 3'640 * kMs, 39'375'000),
                     reading(4'000 * kMs, 4'000 * kMs)}},
        // The server's clock hours on: nothing moves, the average stays
        // what the sane readings made it (0, and 10 ms a 32nd of it after).
        SlavingCase{"a_wrong_reading_is_left_out",
                    {reading(1'000 * kMs, 1'000 * kMs), reading(1'200 * kMs, kWrongReadingNs),
                     reading(1'400 * kMs, kWrongReadingNs), reading(1'600 * kMs, 1'610 * kMs)},
                    2},
        // The first reading after a resync wrong: the next sane one starts
        // the average.
        SlavingCase{"a_wrong_first_reading",
                    {reading(200 * kMs, kWrongReadingNs), reading(400 * kMs, 430 * kMs, 30 * kMs)},
                    1},
        // Hours behind is no skew either; 10 s is the most that is.
        SlavingCase{"hours_behind", {reading(3ULL * 3'600'000 * kMs, 0)}, 1},
        SlavingCase{"ten_seconds_ahead", {reading(1'000 * kMs, 11'000 * kMs, 10'000 * kMs)}},
        SlavingCase{"past_ten_seconds_ahead", {reading(1'000 * kMs, 11'001 * kMs)}, 1},
        // A resync forgets the average: the next reading alone is it.
        SlavingCase{
            "resync",
            {reading(1'000 * kMs, 1'000 * kMs), resync(), reading(200 * kMs, 230 * kMs, 30 * kMs)}},
        // The clock's top: far away, not an overflow.
        SlavingCase{"top_of_the_clock", {reading(1'000 * kMs, UINT64_MAX - 1)}, 1}),
    [](const ::testing::TestParamInfo<SlavingCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::host::preview
