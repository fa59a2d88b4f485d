/*
 * Pins down how often and when RetryRunner repeats a failing coroutine. The delays are checked as
 * plain numbers first; the runs then use a virtual clock and a fixed random value, so the waits
 * are exact to the millisecond and take no real time. A run ends with the first success, when the
 * predicate says no, or when the attempts are used up.
 */
#include "app/services/http_client_base/retry_runner.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::services::http_client_base {
namespace {

struct BackOffCase {
    const char *name;
    int attemptsMade;
    double unit;
    qint64 expectedMs;
};

class RetryRunnerBackOffTest : public ::testing::TestWithParam<BackOffCase> {};

// The delay is 200 ms x 2^attemptsMade, times a factor from 0.75 (unit 0) to 1.25 (unit 1), and at
// most 30,000 ms. After 7 attempts the middle is 25,600 ms: the lowest is 19,200 ms, while the
// highest would be 32,000 ms and is cut, so the limit applies after the factor.
TEST_P(RetryRunnerBackOffTest, DoublesPerAttemptWithinAQuarterAndStopsAtThirtySeconds) {
    const BackOffCase &c = GetParam();
    EXPECT_EQ(RetryRunner::delayMs(c.attemptsMade, c.unit), c.expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Delays, RetryRunnerBackOffTest,
                         ::testing::Values(BackOffCase{"first_middle", 1, 0.5, 400},
                                           BackOffCase{"second_middle", 2, 0.5, 800},
                                           BackOffCase{"first_lowest", 1, 0.0, 300},
                                           BackOffCase{"first_highest", 1, 1.0, 500},
                                           BackOffCase{"seventh_highest", 7, 1.0, 30'000},
                                           BackOffCase{"seventh_lowest", 7, 0.0, 19'200},
                                           BackOffCase{"far_past_the_cap", 60, 0.5, 30'000}),
                         [](const ::testing::TestParamInfo<BackOffCase> &info) {
                             return std::string(info.param.name);
                         });

class RetryRunnerFixedRandom final : public RandomSource {
public:
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

// The runner is built from the scheduler and the random source, so both must be declared before
// it.
struct RetryRunnerRig {
    utils::VirtualScheduler scheduler;
    RetryRunnerFixedRandom random;
    RetryRunner runner{scheduler, random};
    int attempts = 0;
    int asked = 0;

    // Fails until attempt `succeedAt` (never when 0).
    std::function<QCoro::Task<int>()> attempt(int succeedAt) {
        return [this, succeedAt]() -> QCoro::Task<int> {
            ++attempts;
            // attempts is at least 1 here, so a succeedAt of 0 never matches.
            if (attempts != succeedAt) {
                throw std::runtime_error("failed attempt");
            }
            co_return attempts;
        };
    }
    RetryRunner::Predicate predicate(bool answer) {
        return [this, answer](std::exception_ptr) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
    }
};

TEST(RetryRunner, WaitsTheBackOffOnTheSchedulerBetweenAttempts) {
    RetryRunnerRig rig;
    QCoro::Task<int> running = rig.runner.run<int>(rig.attempt(3), 3, rig.predicate(true));
    // The first attempt runs before run() returns, without waiting for the scheduler.
    EXPECT_EQ(rig.attempts, 1);
    // With the factor at 1 the waits are 400 ms and 800 ms; stopping 1 ms short shows that neither
    // ends early.
    rig.scheduler.advance(399);
    EXPECT_EQ(rig.attempts, 1);
    rig.scheduler.advance(1);
    EXPECT_EQ(rig.attempts, 2);
    rig.scheduler.advance(799);
    EXPECT_EQ(rig.attempts, 2);
    rig.scheduler.advance(1);
    EXPECT_EQ(lirva::test::runTask(std::move(running)), 3);
    EXPECT_EQ(rig.asked, 2);
}

TEST(RetryRunner, TheLastFailureEndsTheRunWithoutAskingAgain) {
    RetryRunnerRig rig;
    QCoro::Task<int> running = rig.runner.run<int>(rig.attempt(0), 2, rig.predicate(true));
    rig.scheduler.advance(400);
    EXPECT_THROW((void)lirva::test::runTask(std::move(running)), std::runtime_error);
    EXPECT_EQ(rig.attempts, 2);
    EXPECT_EQ(rig.asked, 1);
}

TEST(RetryRunner, ANoFromThePredicateStopsAtOnce) {
    RetryRunnerRig rig;
    QCoro::Task<int> running = rig.runner.run<int>(rig.attempt(0), 3, rig.predicate(false));
    EXPECT_THROW((void)lirva::test::runTask(std::move(running)), std::runtime_error);
    EXPECT_EQ(rig.attempts, 1);
    // After the predicate's no, the run must not leave a back-off timer behind.
    EXPECT_EQ(rig.scheduler.pendingCount(), 0U);
}

TEST(RetryRunner, OneAttemptNeverAsksThePredicate) {
    RetryRunnerRig rig;
    QCoro::Task<int> running = rig.runner.run<int>(rig.attempt(0), 1, rig.predicate(true));
    EXPECT_THROW((void)lirva::test::runTask(std::move(running)), std::runtime_error);
    EXPECT_EQ(rig.asked, 0);
}

} // namespace
} // namespace lirva::app::services::http_client_base
