#include "app/base/deep_link/incoming_links.h"

namespace lirva::app::base::deep_link {

namespace {

// Bounds what waits for the first listener; a flood before start-up ends
// keeps the earliest links.
constexpr qsizetype kMaxPending = 32;

} // namespace

IncomingLinks &IncomingLinks::instance() {
    static IncomingLinks links;
    return links;
}

void IncomingLinks::deliver(const QUrl &link) {
    if (m_attached) {
        emit linkArrived(link);
    } else if (m_pending.size() < kMaxPending) {
        m_pending.append(link);
    }
}

QList<QUrl> IncomingLinks::attach() {
    m_attached = true;
    return std::exchange(m_pending, {});
}

} // namespace lirva::app::base::deep_link
