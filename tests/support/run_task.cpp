#include "tests/support/run_task.h"

#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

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

bool pumpAdvancingUntil(const std::function<bool()> &condition,
                        utils::VirtualScheduler &scheduler) {
    return pumpUntil(
        [&condition, &scheduler]() {
            scheduler.advance(1);
            return condition();
        },
        scheduler);
}

} // namespace lirva::test
