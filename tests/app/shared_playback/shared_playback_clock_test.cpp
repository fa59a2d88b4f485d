/*
 * Tests how the server's time is estimated from request samples and how the JSON of a sample is
 * checked. A sample pairs the server's receive and send times with the local times before and
 * after the request. Scripted samples sleep on a virtual scheduler, so each round trip has an
 * exact length and the expected offsets can be worked out by hand. Synchronizing keeps the
 * estimate with the shortest round trip, and a failed run leaves the earlier estimate in place.
 */
#include "app/shared_playback/shared_playback_clock.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace lirva::app::shared_playback {
namespace {

// Serves scripted samples; each takes `roundTripMs` of local time, split
// evenly around the server's processing.
struct ScriptedSample {
    qint64 roundTripMs;
    qint64 serverReceiveMs;
    qint64 serverSendMs;
    bool fails = false;
};

QCoro::Task<ShareClockSample> scriptedSample(utils::VirtualScheduler *scheduler,
                                             ScriptedSample script) {
    // The whole round trip passes here in one sleep. The server times are not derived from it, so
    // each script has to choose values that fit its own place on the local timeline.
    co_await scheduler->sleepAsync(script.roundTripMs);
    if (script.fails) {
        throw std::runtime_error("clock request failed");
    }
    co_return ShareClockSample{script.serverReceiveMs, script.serverSendMs};
}

class SharedPlaybackClockTest : public ::testing::Test {
protected:
    // The returned function keeps pointers to the fixture and the deque, so both must outlive the
    // synchronization. Each call takes one sample off the front, and the deque must not run empty,
    // since front() needs an element.
    SharedPlaybackClock::SampleSource source(std::deque<ScriptedSample> *samples) {
        return [this, samples]() {
            const ScriptedSample next = samples->front();
            samples->pop_front();
            return scriptedSample(&scheduler, next);
        };
    }

    utils::VirtualScheduler scheduler;
};

TEST(SharedPlaybackClockEstimateTest, WorkedExample) {
    const auto estimate =
        SharedPlaybackClock::estimateFromSample(1000, ShareClockSample{5000, 5010}, 1100);
    // The offset is the mean of 5000 - 1000 = 4000 and 5010 - 1100 = 3910. The round trip is the
    // 100 ms that passed locally less 10 ms spent in the server, and the uncertainty is half of
    // that.
    EXPECT_EQ(estimate.offsetMs, 3955);
    EXPECT_EQ(estimate.roundTripMs, 90);
    EXPECT_EQ(estimate.uncertaintyMs, 45);
}

TEST(SharedPlaybackClockEstimateTest, HalvesRoundAwayFromZeroAndRoundTripsNeverGoNegative) {
    // The mean of 2 and 3 is 2.5 and becomes 3; its mirror image -2.5 becomes -3.
    EXPECT_EQ(SharedPlaybackClock::estimateFromSample(0, ShareClockSample{2, 3}, 0).offsetMs, 3);
    EXPECT_EQ(SharedPlaybackClock::estimateFromSample(0, ShareClockSample{-3, -2}, 0).offsetMs, -3);
    // The server claims 100 ms of work within 50 local ms. The difference of -50 is raised to 0,
    // so the uncertainty cannot turn negative.
    const auto busy = SharedPlaybackClock::estimateFromSample(0, ShareClockSample{100, 200}, 50);
    EXPECT_EQ(busy.roundTripMs, 0);
    EXPECT_EQ(busy.uncertaintyMs, 0);
    EXPECT_EQ(SharedPlaybackClock::estimateFromSample(0, ShareClockSample{0, 0}, 91).uncertaintyMs,
              46);
}

TEST_F(SharedPlaybackClockTest, BeforeAnySyncServerTimeIsTheStopwatch) {
    // Time passes before the clock exists, to show that its stopwatch starts at construction: only
    // the later 1234 ms count.
    scheduler.advance(5'000);
    const SharedPlaybackClock clock(scheduler);
    scheduler.advance(1'234);
    EXPECT_EQ(clock.serverNowMs(), 1'234);
    EXPECT_EQ(clock.uncertaintyMs(), 0);
}

TEST_F(SharedPlaybackClockTest, KeepsTheFirstOfTheSmallestRoundTrips) {
    SharedPlaybackClock clock(scheduler);
    // Local stopwatch starts at 0; each sample's server times put the server
    // 1000000 ms ahead, with differing offsets to tell the samples apart.
    std::deque<ScriptedSample> samples{{80, 1'000'040, 1'000'040},
                                       {60, 1'000'080 + 60 + 30, 1'000'080 + 60 + 30},
                                       {60, 1'000'140 + 500, 1'000'140 + 500}};
    // The samples sleep in virtual time, so the helper has to advance the scheduler for the task
    // to finish.
    test::runTaskAdvancing(clock.synchronize(source(&samples)), scheduler);
    // Second sample: t0 = 80, t3 = 140, r = s = 1000170: offset 1000060.
    EXPECT_EQ(clock.offsetMs(), 1'000'060);
    EXPECT_EQ(clock.uncertaintyMs(), 30);
}

TEST_F(SharedPlaybackClockTest, JitteredSamplesStayWithinTheirUncertainty) {
    const qint64 trueOffset = 1'700'000'000'000;
    SharedPlaybackClock clock(scheduler);
    // Round trips of 120, 40 and 200 ms whose halves are uneven by up to
    // 10 ms: the 40 ms sample wins, its error at most half the asymmetry.
    std::deque<ScriptedSample> samples;
    // Follows the local stopwatch through the samples, which start at 0, 120 and 160 ms because
    // each begins when the one before ends.
    qint64 local = 0;
    for (const auto &[trip, outbound] :
         std::vector<std::pair<qint64, qint64>>{{120, 65}, {40, 25}, {200, 95}}) {
        const qint64 arrive = trueOffset + local + outbound;
        samples.push_back({trip, arrive, arrive});
        local += trip;
    }
    test::runTaskAdvancing(clock.synchronize(source(&samples)), scheduler);
    EXPECT_EQ(clock.uncertaintyMs(), 20);
    // The 40 ms sample went out in 25 ms and came back in 15, so its offset is off by (25 - 15) /
    // 2 = 5 ms, well within the bound.
    EXPECT_LE(std::abs(clock.offsetMs() - trueOffset), 20 + 5);
}

TEST_F(SharedPlaybackClockTest, AFailedSampleKeepsThePreviousEstimate) {
    SharedPlaybackClock clock(scheduler);
    std::deque<ScriptedSample> good{{10, 5'000, 5'000}, {10, 5'010, 5'010}, {10, 5'020, 5'020}};
    test::runTaskAdvancing(clock.synchronize(source(&good)), scheduler);
    const qint64 offset = clock.offsetMs();
    // The first of these samples succeeds and would move the offset from 4995 to 8965. It must not
    // take effect, because the run fails on the second.
    std::deque<ScriptedSample> bad{{10, 9'000, 9'000}, {10, 0, 0, true}};
    EXPECT_THROW(test::runTaskAdvancing(clock.synchronize(source(&bad)), scheduler),
                 std::runtime_error);
    EXPECT_EQ(clock.offsetMs(), offset);
    // Both samples were used, so the error came from the scripted failure and ended the run there.
    EXPECT_EQ(bad.size(), 0U);
}

TEST(ShareClockSampleTest, AMissingTimeIsRefusedNotReadAsZero) {
    EXPECT_THROW((void)ShareClockSample::fromJson(Json::parse(R"({"serverReceiveTimeMs": 5})")),
                 SharedPlaybackFormatError);
    EXPECT_THROW((void)ShareClockSample::fromJson(
                     Json::parse(R"({"serverReceiveTimeMs": "5", "serverSendTimeMs": 6})")),
                 SharedPlaybackTypeError);
    // Fractions are cut off, not rounded: 5.9 is read as 5.
    const ShareClockSample sample = ShareClockSample::fromJson(
        Json::parse(R"({"serverReceiveTimeMs": 5.9, "serverSendTimeMs": 6})"));
    EXPECT_EQ(sample.serverReceiveTimeMs, 5);
    EXPECT_EQ(sample.serverSendTimeMs, 6);
}

TEST(ShareClockSampleTest, ATimeTheEstimateCouldOverflowOnIsMalformed) {
    // The estimate subtracts the local stopwatch from each server time.
    for (const char *text :
         {R"({"serverReceiveTimeMs": 9223372036854775807, "serverSendTimeMs": 6})",
          R"({"serverReceiveTimeMs": 5, "serverSendTimeMs": -9223372036854775808})",
          R"({"serverReceiveTimeMs": 5, "serverSendTimeMs": 9007199254740992})"}) {
        EXPECT_THROW((void)ShareClockSample::fromJson(Json::parse(text)), SharedPlaybackTypeError)
            << text;
    }
    // 9007199254740991 is 2^53 - 1, the largest value still accepted; one more is refused above.
    const ShareClockSample limit = ShareClockSample::fromJson(Json::parse(
        R"({"serverReceiveTimeMs": 9007199254740991, "serverSendTimeMs": 9007199254740991})"));
    EXPECT_EQ(limit.serverSendTimeMs, 9007199254740991LL);
}

} // namespace
} // namespace lirva::app::shared_playback
