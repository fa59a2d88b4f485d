/*
 * Drives the Qt event loop until a condition holds or the safety limit of real time runs out, and
 * keeps the virtual clock from overtaking real network traffic. Waiting for requests and advancing
 * the clock both go through the scheduler-taking pumpUntil, so work that is due on the scheduler
 * runs after every turn.
 */
#include "tests/support/run_task.h"

#include "tests/support/held_requests.h"
#include "utils/replies_in_flight.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <algorithm>

namespace lirva::test {

bool pumpUntil(const std::function<bool()> &condition) {
    const QDeadlineTimer deadline(kTaskSafetyLimitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool pumpUntil(const std::function<bool()> &condition, utils::VirtualScheduler &scheduler) {
    const QDeadlineTimer deadline(kTaskSafetyLimitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        scheduler.runPending();
    }
    return true;
}

int requestsOnTheirWay() {
    // Three replies in flight with one held give 2; none in flight with one still counted as held
    // gives 0, not -1.
    return std::max(0, utils::repliesInFlight() - heldRequests());
}

bool settleRequests(utils::VirtualScheduler &scheduler) {
    if (requestsOnTheirWay() == 0) {
        return true;
    }
    return pumpUntil([]() { return requestsOnTheirWay() == 0; }, scheduler);
}

void advanceAfterRequests(utils::VirtualScheduler &scheduler, qint64 ms) {
    // EXPECT rather than ASSERT: after a failed wait the clock still moves.
    EXPECT_TRUE(settleRequests(scheduler))
        << requestsOnTheirWay() << " request(s) still on their way after " << kTaskSafetyLimitMs
        << " ms; a server that holds one on purpose counts it (countAsHeld)";
    scheduler.advance(ms);
}

bool pumpAdvancingUntil(const std::function<bool()> &condition,
                        utils::VirtualScheduler &scheduler) {
    return pumpUntil(
        [&condition, &scheduler]() {
            // The clock moves before the condition is checked, so even a condition that holds from
            // the start costs one virtual millisecond when no request is out.
            if (requestsOnTheirWay() == 0) {
                scheduler.advance(1);
            }
            return condition();
        },
        scheduler);
}

} // namespace lirva::test
