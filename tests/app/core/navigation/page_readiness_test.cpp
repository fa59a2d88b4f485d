/*
 * Checks the wait for the application page and the home page against a virtual clock. A helper
 * coroutine turns the wait's end into a text, either ready or timed out, which stays empty while
 * the wait is pending; the tests mark pages and advance time around it.
 */
#include "app/core/navigation/page_readiness.h"

#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::core::navigation {
namespace {

// The outcome is written through a pointer after the wait resumes, so the string must outlive the
// coroutine.
QCoro::Task<void> pageReadinessWait(const PageReadiness *readiness, utils::Scheduler *scheduler,
                                    QString *outcome) {
    try {
        co_await readiness->pagesReadyAsync(*scheduler, 60'000);
        *outcome = QStringLiteral("ready");
    } catch (const utils::TimeoutError &) {
        *outcome = QStringLiteral("timed out");
    }
}

TEST(PageReadiness, BothPagesShareOneLimit) {
    utils::VirtualScheduler scheduler;
    PageReadiness readiness;
    QString outcome;
    auto waiting = pageReadinessWait(&readiness, &scheduler, &outcome);
    // The first page uses 40,000 ms of the 60,000, leaving 20,000 for the second. At 59,999 the
    // wait is still open and one more millisecond ends it; a fresh limit per page would run until
    // 100,000.
    scheduler.advance(40'000);
    readiness.markAppPageReady();
    EXPECT_TRUE(outcome.isEmpty());
    scheduler.advance(19'999);
    EXPECT_TRUE(outcome.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(outcome, QStringLiteral("timed out"));
    // A page that comes later changes nothing for the waiter that gave up.
    readiness.markHomePageReady();
    EXPECT_EQ(outcome, QStringLiteral("timed out"));
}

TEST(PageReadiness, ReadyPagesEndTheWaitAndItsTimer) {
    utils::VirtualScheduler scheduler;
    PageReadiness readiness;
    QString outcome;
    auto waiting = pageReadinessWait(&readiness, &scheduler, &outcome);
    readiness.markHomePageReady();
    EXPECT_TRUE(outcome.isEmpty()) << "the application page comes first";
    readiness.markAppPageReady();
    EXPECT_EQ(outcome, QStringLiteral("ready"));
    // The timeout's timer must be cancelled with the wait, or it would still be pending here.
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    EXPECT_TRUE(readiness.isAppPageReady());
    EXPECT_TRUE(readiness.isHomePageReady());
}

TEST(PageReadiness, WaitOnReadyPagesEndsAtOnce) {
    utils::VirtualScheduler scheduler;
    PageReadiness readiness;
    readiness.markAppPageReady();
    readiness.markHomePageReady();
    // Marking a page twice is allowed and changes nothing.
    readiness.markHomePageReady();
    QString outcome;
    auto waiting = pageReadinessWait(&readiness, &scheduler, &outcome);
    EXPECT_EQ(outcome, QStringLiteral("ready"));
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

} // namespace
} // namespace lirva::app::core::navigation
