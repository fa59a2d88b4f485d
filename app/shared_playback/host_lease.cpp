#include "app/shared_playback/host_lease.h"

namespace lirva::app::shared_playback {

HostLease::HostLease(utils::Scheduler &scheduler)
    : m_observationRetry(scheduler), m_commandRecovery(scheduler), m_renewals(scheduler) {}

bool HostLease::settleOutcome() {
    const bool wasUncertain = m_outcomeUncertain;
    m_outcomeUncertain = false;
    return wasUncertain;
}

std::optional<utils::SharedCompletion<bool>>
HostLease::resumeOf(const ShareSessionContext *context) const {
    const auto found = m_resumes.find(context);
    if (found == m_resumes.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace lirva::app::shared_playback
