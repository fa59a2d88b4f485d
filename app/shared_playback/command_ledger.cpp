#include "app/shared_playback/command_ledger.h"

#include <algorithm>

namespace lirva::app::shared_playback {

void CommandLedger::clear() {
    m_check.stop();
    m_pending.reset();
    m_submitting.reset();
}

void CommandLedger::endSubmitting(const QString &commandId) {
    if (m_submitting == commandId) {
        m_submitting.reset();
    }
}

bool CommandLedger::handOver(const QString &commandId) {
    if (std::find(m_handed.begin(), m_handed.end(), commandId) != m_handed.end()) {
        return false;
    }
    m_handed.push_back(commandId);
    if (m_handed.size() > kHandedMemory) {
        m_handed.pop_front();
    }
    return true;
}

} // namespace lirva::app::shared_playback
