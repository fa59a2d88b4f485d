/*
 * Drives the coroutine helpers on a single thread and checks at which call a waiting coroutine
 * goes on. A coroutine runs as soon as it is called and parks at a wait that isn't ready;
 * completing, releasing or advancing the virtual clock then resumes it before that call returns.
 * Expectations can therefore stand right after the call that causes them, with no real delay.
 * Tasks, closures and permits are kept in locals because they must outlive the wait.
 */
#include "utils/async_semaphore.h"
#include "utils/cancellation_token.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::utils {
namespace {

TEST(SharedCompletion, ResumesEveryWaiterInOrderWithTheValue) {
    SharedCompletion<int> completion;
    QList<QString> seen;
    auto waiter = [&](QString name) -> QCoro::Task<void> {
        const int value = co_await completion.waitAsync();
        seen << QStringLiteral("%1=%2").arg(name).arg(value);
    };
    auto first = waiter("a");
    auto second = waiter("b");
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(completion.complete(7));
    // The first result stands: the refused 8 reaches nobody, as the list below shows 7 for both
    // waiters.
    EXPECT_FALSE(completion.complete(8));
    EXPECT_EQ(seen, (QList<QString>{"a=7", "b=7"}));
    // Late waiters get the value at once.
    EXPECT_EQ(test::runTask(completion.waitAsync()), 7);
}

TEST(SharedCompletion, FailureReachesEveryWaiter) {
    SharedCompletion<int> completion;
    // The failure is stored before anyone waits, so a waiter that comes late must have it rethrown
    // as well.
    completion.fail(std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_THROW(test::runTask(completion.waitAsync()), std::runtime_error);
}

TEST(SharedCompletion, TimeLimitAppliesPerWaiter) {
    VirtualScheduler scheduler;
    SharedCompletion<int> completion;
    bool timedOut = false;
    int value = 0;
    // Named lambdas: each coroutine reaches its captures through its closure.
    auto shortBody = [&]() -> QCoro::Task<void> {
        try {
            co_await completion.waitAsync(&scheduler, 100);
        } catch (const TimeoutError &) {
            timedOut = true;
        }
    };
    auto longBody = [&]() -> QCoro::Task<void> {
        value = co_await completion.waitAsync(&scheduler, 1000);
    };
    auto shortWait = shortBody();
    auto longWait = longBody();
    // At virtual time 100 the limit of 100 has run out and the one of 1000 hasn't, so the short
    // wait throws while the completion stays open for the other.
    scheduler.advance(100);
    EXPECT_TRUE(timedOut);
    completion.complete(3);
    EXPECT_EQ(value, 3);
    scheduler.advance(2000); // the long waiter's timer must not resume it twice
    EXPECT_EQ(value, 3);
}

TEST(AsyncSemaphore, ServesWaitersInArrivalOrder) {
    AsyncSemaphore semaphore(1);
    QList<int> order;
    // Permits live outside the coroutines, so a finished coroutine doesn't give its permit back
    // and the test picks the moment.
    std::vector<AsyncSemaphore::Permit> held(3);
    auto take = [&](int n) -> QCoro::Task<void> {
        held[static_cast<std::size_t>(n)] = co_await semaphore.acquireAsync();
        order << n;
    };
    auto a = take(0);
    auto b = take(1);
    auto c = take(2);
    EXPECT_EQ(order, QList<int>{0});
    EXPECT_EQ(semaphore.waiting(), 2);
    // The single permit passes straight to the next waiter, which stores it in held[1] before
    // release returns.
    held[0].release();
    EXPECT_EQ(order, (QList<int>{0, 1}));
    AsyncSemaphore::Permit late;
    EXPECT_FALSE(semaphore.tryAcquire(late)); // no overtaking the queue
    held[1].release();
    held[2].release();
    EXPECT_EQ(order, (QList<int>{0, 1, 2}));
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(CancellationToken, CallbacksRunOnceAndLateOnesRunAtOnce) {
    CancellationSource source;
    const auto token = source.token();
    int calls = 0;
    token.onCancel(nullptr, [&] { ++calls; });
    EXPECT_FALSE(token.isCancelled());
    source.cancel();
    // A second cancel must not run the callback again.
    source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(token.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), OperationCancelled);
    token.onCancel(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(Spawn, ErrorsOfUnawaitedWorkReachTheHandler) {
    VirtualScheduler scheduler;
    QStringList reported;
    setUncaughtErrorHandler(
        [&](std::exception_ptr error, const QString &) { reported << describeException(error); });
    // The scheduler is a parameter, not a capture: the closure is a temporary that dies with this
    // statement, while the coroutine still needs the scheduler after its sleep.
    spawn([](VirtualScheduler &s) -> QCoro::Task<void> {
        co_await s.sleepAsync(10);
        throw std::runtime_error("late failure");
    }(scheduler));
    EXPECT_TRUE(reported.isEmpty());
    scheduler.advance(10);
    EXPECT_EQ(reported, QStringList{"late failure"});
    // The handler refers to a local list, so it has to be replaced before the test returns.
    setUncaughtErrorHandler({});
}

} // namespace
} // namespace lirva::utils
