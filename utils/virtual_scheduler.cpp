/*
 * Simulates time with a counter that moves only on request. Scheduled callbacks sit in a map
 * sorted by due time, and advancing pops them one by one, with posted Qt events delivered before,
 * between and after them.
 */
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace lirva::utils {

namespace {

void deliverPostedEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

VirtualScheduler::VirtualScheduler(qint64 wallStartMs) : m_wallStart(wallStartMs) {}

Scheduler::TimerId VirtualScheduler::schedule(qint64 delayMs, QObject *context,
                                              std::function<void()> fn) {
    const TimerId id = m_nextId++;
    const qint64 due = m_monotonic + std::max<qint64>(delayMs, 0);
    m_queue.emplace(Key{due, id},
                    Entry{id, context != nullptr, QPointer<QObject>(context), std::move(fn)});
    return id;
}

void VirtualScheduler::cancel(TimerId id) {
    // The map is ordered by due time, so finding a timer by id is a linear scan; an unknown or
    // already fired id does nothing.
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [id](const auto &item) { return item.second.id == id; });
    if (it != m_queue.end()) {
        m_queue.erase(it);
    }
}

void VirtualScheduler::advance(qint64 ms) {
    const qint64 target = m_monotonic + std::max<qint64>(ms, 0);
    deliverPostedEvents();
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // Extracting the node first lets the callback schedule or cancel timers freely. New ones
        // due by the target still run in this call: in advance(100), a timer firing at 30 that
        // schedules another for 50 ms later sees it fire at 80.
        auto node = m_queue.extract(m_queue.begin());
        m_monotonic = node.key().first;
        Entry &entry = node.mapped();
        // A null context pointer alone is ambiguous; the flag separates a timer that never had a
        // context from one whose object was destroyed, which is dropped.
        if (!entry.hasContext || !entry.context.isNull()) {
            entry.fn();
        }
        deliverPostedEvents();
    }
    m_monotonic = target;
    deliverPostedEvents();
}

} // namespace lirva::utils
