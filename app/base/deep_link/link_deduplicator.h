#pragma once

#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QString>

namespace lirva::app::base::deep_link {

// The same link arriving twice within the window is acted on once. Each
// entry holds the local time it was routed and is removed when the window
// has passed.
class LinkDeduplicator {
public:
    static constexpr qint64 kWindowMs = 2000;

    explicit LinkDeduplicator(utils::Scheduler &scheduler, qint64 windowMs = kWindowMs)
        : m_scheduler(&scheduler), m_windowMs(windowMs) {}
    ~LinkDeduplicator();
    LinkDeduplicator(const LinkDeduplicator &) = delete;
    LinkDeduplicator &operator=(const LinkDeduplicator &) = delete;

    // True (and remembered) when `key` was not seen within the window.
    [[nodiscard]] bool admit(const QString &key);
    // The ISO-8601 local time `key` was routed, empty when it is not held.
    [[nodiscard]] QString routedAt(const QString &key) const { return m_routed.value(key).time; }

private:
    struct Entry {
        QString time;
        utils::Scheduler::TimerId timer = 0;
    };
    utils::Scheduler *m_scheduler;
    qint64 m_windowMs;
    QHash<QString, Entry> m_routed;
};

} // namespace lirva::app::base::deep_link
