#include "host/update_checker.h"

namespace lirva::host {

void UpdateChecker::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    emit started();
}

} // namespace lirva::host
