/*
 * Runs timers and a sleeping coroutine on simulated time, so nothing here waits for real time.
 * Callbacks run inside advance(), and the clock stops at a timer's due time on the way, so a
 * callback reads its own due time. Timer and sleepAsync are tested on the same virtual clock.
 */
#include "utils/scheduler.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::utils {
namespace {

TEST(VirtualScheduler, RunsDueTimersInOrderOfDueTimeThenScheduling) {
    VirtualScheduler scheduler;
    QStringList fired;
    scheduler.schedule(30, nullptr,
                       [&] { fired << QStringLiteral("30a@%1").arg(scheduler.monotonicMs()); });
    scheduler.schedule(10, nullptr,
                       [&] { fired << QStringLiteral("10@%1").arg(scheduler.monotonicMs()); });
    scheduler.schedule(30, nullptr,
                       [&] { fired << QStringLiteral("30b@%1").arg(scheduler.monotonicMs()); });
    scheduler.schedule(31, nullptr, [&] { fired << QStringLiteral("31"); });

    // Time 29 is one short of the two timers at 30. The next advance(1) reaches exactly 30: timers
    // due at that moment run, equal due times keep the order of scheduling, and the one at 31
    // stays pending.
    scheduler.advance(29);
    EXPECT_EQ(fired, QStringList{"10@10"});
    scheduler.advance(1);
    EXPECT_EQ(fired, (QStringList{"10@10", "30a@30", "30b@30"}));
    EXPECT_EQ(scheduler.monotonicMs(), 30);
    EXPECT_EQ(scheduler.pendingCount(), 1U);
}

TEST(VirtualScheduler, TimerScheduledByATimerRunsInTheSameAdvanceWhenDue) {
    VirtualScheduler scheduler;
    QList<qint64> fired;
    scheduler.schedule(10, nullptr, [&] {
        fired << scheduler.monotonicMs();
        // The delay counts from the running callback's time and not from the end of the advance:
        // 10 + 5 = 15, which is within 20.
        scheduler.schedule(5, nullptr, [&] { fired << scheduler.monotonicMs(); });
    });
    scheduler.advance(20);
    EXPECT_EQ(fired, (QList<qint64>{10, 15}));
}

TEST(VirtualScheduler, CancelledAndOrphanedTimersDoNotRun) {
    VirtualScheduler scheduler;
    int runs = 0;
    const auto id = scheduler.schedule(5, nullptr, [&] { ++runs; });
    scheduler.cancel(id);
    auto context = std::make_unique<QObject>();
    scheduler.schedule(5, context.get(), [&] { ++runs; });
    // Destroying the context object drops its timer without a cancel.
    context.reset();
    scheduler.advance(10);
    EXPECT_EQ(runs, 0);
}

TEST(VirtualScheduler, WallClockMovesWithTime) {
    VirtualScheduler scheduler(1000);
    scheduler.advance(250);
    EXPECT_EQ(scheduler.nowMs(), 1250);
    // Setting the wall clock leaves the monotonic clock at the 250 ms that passed.
    scheduler.setWallMs(5000);
    EXPECT_EQ(scheduler.nowMs(), 5000);
    EXPECT_EQ(scheduler.monotonicMs(), 250);
}

TEST(Timer, PeriodicTimerFiresEveryIntervalUntilStopped) {
    VirtualScheduler scheduler;
    QObject context;
    int ticks = 0;
    Timer timer(scheduler);
    timer.startPeriodic(1000, &context, [&] { ++ticks; });
    // 3500 ms hold three whole intervals, ending at 1000, 2000 and 3000.
    scheduler.advance(3500);
    EXPECT_EQ(ticks, 3);
    timer.stop();
    scheduler.advance(5000);
    EXPECT_EQ(ticks, 3);
}

TEST(Timer, DestroyedTimerNeverFires) {
    VirtualScheduler scheduler;
    int ticks = 0;
    {
        Timer timer(scheduler);
        timer.startSingleShot(10, nullptr, [&] { ++ticks; });
    }
    scheduler.advance(100);
    EXPECT_EQ(ticks, 0);
}

TEST(Scheduler, SleepCompletesOnlyWhenTimeHasPassed) {
    VirtualScheduler scheduler;
    bool woke = false;
    // A named lambda: the coroutine reaches its captures through the closure,
    // which must outlive it.
    auto body = [&]() -> QCoro::Task<void> {
        co_await scheduler.sleepAsync(500);
        woke = true;
    };
    auto sleeper = body();
    // The task starts when body() is called, so the sleep counts from 0 and is due at 500, not at
    // 499.
    scheduler.advance(499);
    EXPECT_FALSE(woke);
    scheduler.advance(1);
    EXPECT_TRUE(woke);
}

} // namespace
} // namespace lirva::utils
