#pragma once

#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace lirva::app::services::cache_base::testing {

// Runs the event loop and moves virtual time on in small steps whenever the
// loop has nothing to do, until `condition` holds. Database jobs finish on
// real worker threads, so time only moves between them. False when the
// safety limit of real time or of virtual time ran out.
inline bool driveUntil(utils::VirtualScheduler &scheduler, const std::function<bool()> &condition,
                       qint64 stepMs = 16, qint64 maxVirtualMs = 10 * 60 * 1000) {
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
        scheduler.advance(stepMs);
    }
    return true;
}

// Awaits `task` while driving virtual time.
inline void drive(utils::VirtualScheduler &scheduler, QCoro::Task<void> task) {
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
        scheduler, [&done]() { return done; }, 4))
        << "task did not finish";
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace lirva::app::services::cache_base::testing
