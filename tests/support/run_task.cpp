#include "tests/support/run_task.h"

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

} // namespace lirva::test
