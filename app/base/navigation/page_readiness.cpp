/*
 * Tracks the first build of two pages through one completion each, which later waiters can still
 * find completed. Coroutines wait on copies of them, while `whenAppPageReady` uses a signal
 * instead.
 */
#include "app/base/navigation/page_readiness.h"

#include "utils/scheduler.h"

#include <algorithm>

namespace lirva::app::base::navigation {

namespace {

// The completion is copied into the frame: the waiter never reaches back into
// a readiness that may have gone while it waited.
QCoro::Task<void> waitFor(utils::SharedCompletion<bool> completion, utils::Scheduler *scheduler,
                          qint64 limitMs) {
    (void)co_await completion.waitAsync(scheduler, limitMs);
}

QCoro::Task<void> waitForBoth(utils::SharedCompletion<bool> first,
                              utils::SharedCompletion<bool> second, utils::Scheduler *scheduler,
                              qint64 limitMs) {
    // One deadline serves both waits: with a limit of 1000 ms, a first page ready after 300 leaves
    // 700 for the second.
    const qint64 deadline = scheduler->monotonicMs() + limitMs;
    (void)co_await first.waitAsync(scheduler, limitMs);
    // Clamped because the difference can fall below zero, and -1 is the default that means no
    // limit.
    const qint64 left = std::max<qint64>(0, deadline - scheduler->monotonicMs());
    (void)co_await second.waitAsync(scheduler, left);
}

} // namespace

void PageReadiness::markAppPageReady() {
    // The signal goes out only for the marking that completes.
    if (m_appPage.complete(true)) {
        emit appPageMarked();
    }
}

void PageReadiness::whenAppPageReady(QObject *context, std::function<void()> fn) {
    // A late caller would miss the signal, so `fn` runs here before the return.
    if (isAppPageReady()) {
        fn();
        return;
    }
    connect(this, &PageReadiness::appPageMarked, context, std::move(fn), Qt::SingleShotConnection);
}

QCoro::Task<void> PageReadiness::appPageReadyAsync(utils::Scheduler *scheduler,
                                                   qint64 limitMs) const {
    return waitFor(m_appPage, scheduler, limitMs);
}

QCoro::Task<void> PageReadiness::homePageReadyAsync(utils::Scheduler *scheduler,
                                                    qint64 limitMs) const {
    return waitFor(m_homePage, scheduler, limitMs);
}

// Only the scheduler's address enters the coroutine, so the scheduler must outlive the wait.
QCoro::Task<void> PageReadiness::pagesReadyAsync(utils::Scheduler &scheduler,
                                                 qint64 limitMs) const {
    return waitForBoth(m_appPage, m_homePage, &scheduler, limitMs);
}

} // namespace lirva::app::base::navigation
