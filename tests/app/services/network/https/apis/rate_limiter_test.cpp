#include "app/services/network/https/apis/rate_limiter.h"
#include "tests/support/run_task.h"
#include "utils/cancellation_token.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace lirva::app::services::network {
namespace {

// Records when each call's action started, on the virtual clock.
class RateLimiterTest : public ::testing::Test {
protected:
    // An action that starts, runs for `runMs` and then succeeds or fails.
    std::function<QCoro::Task<int>()> action(int index, qint64 runMs, bool fails = false) {
        return [this, index, runMs, fails]() -> QCoro::Task<int> {
            starts.push_back({index, scheduler.monotonicMs()});
            if (runMs > 0) {
                co_await scheduler.sleepAsync(runMs);
            }
            if (fails) {
                throw std::runtime_error("request failed");
            }
            co_return index;
        };
    }

    utils::VirtualScheduler scheduler;
    RateLimiter limiter{scheduler, 2, 1000};
    std::vector<std::pair<int, qint64>> starts;
};

TEST_F(RateLimiterTest, FiveCallsAtOnceStartAtZeroZeroOneOneTwoSecondsInCallOrder) {
    std::vector<QCoro::Task<int>> calls;
    for (int i = 0; i < 5; ++i) {
        calls.push_back(limiter.call<int>(action(i, 0)));
    }
    scheduler.advance(3000);
    const std::vector<std::pair<int, qint64>> expected{
        {0, 0}, {1, 0}, {2, 1000}, {3, 1000}, {4, 2000}};
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(limiter.waiting(), 0);
}

TEST_F(RateLimiterTest, AThreeSecondCallFreesItsPermitAfterOneSecond) {
    std::vector<QCoro::Task<int>> calls;
    calls.push_back(limiter.call<int>(action(0, 3000)));
    calls.push_back(limiter.call<int>(action(1, 0)));
    calls.push_back(limiter.call<int>(action(2, 0)));
    scheduler.advance(999);
    EXPECT_EQ(starts.size(), 2U);
    scheduler.advance(1);
    ASSERT_EQ(starts.size(), 3U);
    // The first call is still running when the third one starts.
    EXPECT_EQ(starts[2], std::make_pair(2, qint64{1000}));
    EXPECT_FALSE(calls[0].isReady());
    scheduler.advance(2000);
    EXPECT_TRUE(calls[0].isReady());
}

TEST_F(RateLimiterTest, AFailingCallHandsItsFailureBackAndFreesItsPermitAfterOneSecond) {
    QCoro::Task<int> failing = limiter.call<int>(action(0, 0, true));
    QCoro::Task<int> second = limiter.call<int>(action(1, 0));
    QCoro::Task<int> third = limiter.call<int>(action(2, 0));
    scheduler.advance(1000);
    ASSERT_EQ(starts.size(), 3U);
    EXPECT_EQ(starts[2].second, 1000);
    ASSERT_TRUE(failing.isReady());
    bool failed = false;
    auto observe = [](QCoro::Task<int> task, bool *failedOut) -> QCoro::Task<void> {
        try {
            (void)co_await std::move(task);
        } catch (const std::runtime_error &) {
            *failedOut = true;
        }
    };
    QCoro::Task<void> observed = observe(std::move(failing), &failed);
    EXPECT_TRUE(observed.isReady());
    EXPECT_TRUE(failed);
    // Caller 2 holds the permit that came back from the failing call.
    EXPECT_EQ(limiter.availablePermits(), 1);
    scheduler.advance(1000);
    EXPECT_EQ(limiter.availablePermits(), 2);
}

TEST_F(RateLimiterTest, APermitComesBackOneSecondAfterItsOwnCallStarted) {
    std::vector<QCoro::Task<int>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(limiter.call<int>(action(i, 0)));
    }
    scheduler.advance(1000);
    // Of the two permits back at 1 s, one went to caller 2 that waited; the
    // other starts caller 3 at once. Caller 4 waits for caller 2's permit.
    calls.push_back(limiter.call<int>(action(3, 0)));
    scheduler.advance(0);
    ASSERT_EQ(starts.size(), 4U);
    EXPECT_EQ(starts[3], std::make_pair(3, qint64{1000}));
    calls.push_back(limiter.call<int>(action(4, 0)));
    scheduler.advance(999);
    EXPECT_EQ(starts.size(), 4U);
    scheduler.advance(1);
    ASSERT_EQ(starts.size(), 5U);
    EXPECT_EQ(starts[4], std::make_pair(4, qint64{2000}));
}

// A call still waiting for its permit when its limiter goes gives up then,
// its action never started, instead of waiting for ever on the clock.
TEST_F(RateLimiterTest, ACallStillWaitingWhenItsLimiterGoesFailsCancelledWithoutStarting) {
    auto going = std::make_unique<RateLimiter>(scheduler, 1, 1000);
    std::vector<QCoro::Task<int>> calls;
    calls.push_back(going->call<int>(action(0, 0)));
    calls.push_back(going->call<int>(action(1, 0)));
    scheduler.advance(999);
    ASSERT_EQ(starts.size(), 1U);
    EXPECT_FALSE(calls[1].isReady());

    going.reset();
    EXPECT_TRUE(calls[1].isReady());
    EXPECT_THROW(test::runTask(std::move(calls[1])), utils::OperationCancelled);
    scheduler.advance(1);
    EXPECT_EQ(starts.size(), 1U);
}

} // namespace
} // namespace lirva::app::services::network
