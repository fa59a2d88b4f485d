#pragma once

#include "utils/scheduler.h"

#include <QtCore/QPointer>

#include <map>
#include <optional>
#include <utility>

namespace lirva::utils {

// A scheduler whose time only moves when a test says so. `advance(ms)` runs
// the due timers in order of due time (ties in scheduling order), setting the
// clock to each timer's due time before it runs, then delivers posted events
// so coroutines resumed through the event loop also make progress.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(qint64 wallStartMs = 1'700'000'000'000);

    [[nodiscard]] qint64 nowMs() const override { return m_wallStart + m_monotonic; }
    [[nodiscard]] qint64 monotonicMs() const override { return m_monotonic; }

    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    void advance(qint64 ms);
    // Runs what is due now (zero-delay timers, posted events).
    void runPending() { advance(0); }
    // Moves the wall clock without running timers (a user changing the time).
    void setWallMs(qint64 wallMs) { m_wallStart = wallMs - m_monotonic; }

    [[nodiscard]] std::size_t pendingCount() const { return m_queue.size(); }
    // When the earliest timer is due; none when nothing is scheduled.
    [[nodiscard]] std::optional<qint64> nextDueMs() const {
        if (m_queue.empty()) {
            return std::nullopt;
        }
        return m_queue.begin()->first.first;
    }

private:
    struct Entry {
        TimerId id;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    using Key = std::pair<qint64, TimerId>;

    qint64 m_wallStart;
    qint64 m_monotonic = 0;
    TimerId m_nextId = 1;
    std::map<Key, Entry> m_queue;
};

} // namespace lirva::utils
