#pragma once

#include "cache/shared_isolate_pool.h"
#include "tests/support/run_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace lirva::app::core::test_support {

// Lets the database's jobs still under way at a test's end finish and their
// answers run, while the services that asked for them still stand: a job
// whose answer never ran left its reader waiting for ever, with all it held.
inline void finishDatabaseJobs() {
    cache::SharedIsolatePool &pool = cache::SharedIsolatePool::instance();
    const QDeadlineTimer deadline(::lirva::test::kTaskSafetyLimitMs);
    do {
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    } while (pool.hasUnfinishedJobs() &&
             pool.waitForWorkers(static_cast<int>(deadline.remainingTime())));
}

} // namespace lirva::app::core::test_support
