/*
 * Checks the wait for the application page and the home page, on a virtual clock. A small
 * coroutine awaits both pages with one limit of 60,000 ms and writes how it ended into a string,
 * which stays empty while it waits. The tests mark pages as ready or advance the clock, then read
 * that string and the number of timers left.
 */
#include "app/base/navigation/page_readiness.h"

#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::base::navigation {
namespace {

// The three pointers are used after the suspension, so the tests declare their targets before the
// task. Errors other than a timeout are not turned into an outcome.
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
    scheduler.advance(40'000);
    readiness.markAppPageReady();
    EXPECT_TRUE(outcome.isEmpty());
    // 40,000 + 19,999 = 59,999 ms. The first page did not restart the limit, so the next
    // millisecond ends the wait.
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
    // The timer of the limit has to go with the wait; otherwise one entry would still be pending.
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

TEST(PageReadiness, AppPageCallbackRunsOnceAndNeverForAContextThatIsGone) {
    PageReadiness readiness;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    int keptRuns = 0;
    int goneRuns = 0;
    readiness.whenAppPageReady(&kept, [&keptRuns]() { ++keptRuns; });
    readiness.whenAppPageReady(gone.get(), [&goneRuns]() { ++goneRuns; });
    // The context dies before the page is ready, which must drop its callback.
    gone.reset();
    readiness.markAppPageReady();
    readiness.markAppPageReady();
    EXPECT_EQ(keptRuns, 1);
    EXPECT_EQ(goneRuns, 0);
    // Asked once the page is there, it runs at once.
    readiness.whenAppPageReady(&kept, [&keptRuns]() { ++keptRuns; });
    // One run from the first mark and one from this late request; the second mark added none.
    EXPECT_EQ(keptRuns, 2);
}

} // namespace
} // namespace lirva::app::base::navigation
