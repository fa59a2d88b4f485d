/*
 * Admits a key once per window: its entry stays in the hash until a timer removes it, and a
 * refused repeat does not extend the window.
 */
#include "app/base/deep_link/link_deduplicator.h"

namespace lirva::app::base::deep_link {

LinkDeduplicator::~LinkDeduplicator() {
    // Pending timers capture this, so they are cancelled before the hash goes.
    for (const Entry &entry : std::as_const(m_routed)) {
        m_scheduler->cancel(entry.timer);
    }
}

bool LinkDeduplicator::admit(const QString &key) {
    if (m_routed.contains(key)) {
        return false;
    }
    Entry entry;
    entry.time = m_scheduler->now().toLocalTime().toString(Qt::ISODateWithMs);
    entry.timer =
        m_scheduler->schedule(m_windowMs, nullptr, [this, key]() { m_routed.remove(key); });
    m_routed.insert(key, entry);
    return true;
}

} // namespace lirva::app::base::deep_link
