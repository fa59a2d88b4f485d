#pragma once

#include "cache/shared_isolate_pool.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace lirva::app::services::cache_base::testing {

// How far an idle loop moves the clock: its step, or on to just before the
// next timer when that is further (at most a second, so that a condition on
// the clock alone is met within a second of when it holds). Nothing runs in
// the time skipped, so the outcome is the same as in steps; the loop only
// turns fewer times, and a loaded machine no longer outlasts the real-time
// limit on a wait of minutes of virtual time (a rating run waits 107 s).
inline qint64 idleStepMs(const utils::VirtualScheduler &scheduler, qint64 stepMs) {
    const std::optional<qint64> due = scheduler.nextDueMs();
    const qint64 untilDue = due ? *due - scheduler.monotonicMs() : 1000;
    return std::max(stepMs, std::min<qint64>(untilDue - 1, 1000));
}

// Runs the event loop and moves virtual time on in small steps whenever the
// loop has nothing to do, until `condition` holds. Database jobs run on real
// worker threads of `pool`: while one is still running, time stands still
// and the loop waits for the worker to finish it (its future then queues
// the continuation), so a slow disk or a loaded machine never lets virtual
// time run ahead of the database. A request on its way to a loopback server
// holds it the same way (test::requestsOnTheirWay). False when the safety
// limit of real time or of virtual time ran out.
inline bool driveUntil(cache::SharedIsolatePool &pool, utils::VirtualScheduler &scheduler,
                       const std::function<bool()> &condition, qint64 stepMs = 16,
                       qint64 maxVirtualMs = 10 * 60 * 1000) {
    const QDeadlineTimer deadline(20'000);
    const qint64 limit = scheduler.monotonicMs() + maxVirtualMs;
    while (!condition()) {
        if (deadline.hasExpired() || scheduler.monotonicMs() >= limit) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (condition()) {
            break;
        }
        if (pool.hasUnfinishedJobs()) {
            if (!pool.waitForWorkers(static_cast<int>(deadline.remainingTime()))) {
                return false;
            }
            continue; // the finished jobs' continuations run before time moves
        }
        if (test::requestsOnTheirWay() > 0) {
            if (!test::settleRequests(scheduler)) {
                return false;
            }
            continue;
        }
        scheduler.advance(idleStepMs(scheduler, stepMs));
    }
    return true;
}

// Awaits `task` while driving virtual time.
inline void drive(cache::SharedIsolatePool &pool, utils::VirtualScheduler &scheduler,
                  QCoro::Task<void> task) {
    bool done = false;
    std::exception_ptr error;
    auto runner = [](QCoro::Task<void> inner, bool *finished,
                     std::exception_ptr *failure) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            *failure = std::current_exception();
        }
        *finished = true;
    }(std::move(task), &done, &error);
    ASSERT_TRUE(driveUntil(
        pool, scheduler, [&done]() { return done; }, 4))
        << "task did not finish";
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace lirva::app::services::cache_base::testing
