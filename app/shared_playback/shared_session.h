#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "utils/scheduler.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::shared_playback {

class SharedPlaybackRealtimeLink;
class SharedPlaybackRoleContext;

enum class SharedPlaybackUiStatus {
    idle,
    connecting,
    recovering,
    commandPending,
    applying,
    synced,
    hostUnavailable,
    unavailableOnDevice,
    rejected,
    syncError
};
[[nodiscard]] QString valueName(SharedPlaybackUiStatus status);

// What this participant holds of the session it joined: the context and the
// attempt that joined it (work begun under an older attempt drops its
// results), the status last shown with its error and the stage that last
// failed, the realtime transport's state, and the heartbeats that run while
// the session lasts: the presence (published to the coordinator's
// listeners) and the server clock's estimate.
class SharedSession {
public:
    static constexpr qint64 kRequestLimitMs = 20'000;
    static constexpr qint64 kPresenceIntervalMs = 15'000;
    // The server clock is estimated again this often while connected: two
    // computers' clocks drift apart by tens of ms an hour, which would
    // otherwise go straight into every follower's position.
    static constexpr qint64 kClockResyncMs = 60'000;

    struct SyncFailure {
        std::exception_ptr error;
        QString stage;
    };
    // The realtime link and what it has delivered so far.
    struct Transport {
        SharedPlaybackRealtimeLink *client = nullptr;
        std::optional<QString> streamEpoch;
        bool snapshotApplied = false;
        bool subscribed = false;
        bool interrupted = false;
        // Events that came before the first snapshot was applied.
        std::vector<SharedPlaybackRealtimeEvent> bufferedEvents;
    };

    explicit SharedSession(utils::Scheduler &scheduler)
        : m_presenceTimer(scheduler), m_clockTimer(scheduler) {}

    // --- the joined context and the attempt ---
    [[nodiscard]] const ShareSessionContextPtr &context() const { return m_context; }
    void join(ShareSessionContextPtr context) { m_context = std::move(context); }
    // Leaves the context: what the attempt that joined it began is stale.
    void leave() {
        ++m_attempt;
        m_context.reset();
    }
    [[nodiscard]] quint64 attempt() const { return m_attempt; }
    // Starts a new attempt (a connect) or makes the current one stale.
    quint64 nextAttempt() { return ++m_attempt; }
    [[nodiscard]] bool isCurrentContext(const ShareSessionContextPtr &context) const {
        return context && m_context == context;
    }
    [[nodiscard]] bool isCurrent(quint64 attempt, const ShareSessionContextPtr &context) const {
        return attempt == m_attempt && context && m_context == context &&
               context->generation == m_context->generation;
    }

    // --- the status shown ---
    [[nodiscard]] SharedPlaybackUiStatus status() const { return m_status; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    // Records what is shown now; answers what was shown before.
    SharedPlaybackUiStatus show(SharedPlaybackUiStatus status, std::optional<QString> error) {
        const SharedPlaybackUiStatus previous = m_status;
        m_status = status;
        m_lastError = std::move(error);
        return previous;
    }
    [[nodiscard]] const std::optional<SyncFailure> &lastSyncFailure() const {
        return m_lastSyncFailure;
    }
    void recordSyncFailure(std::exception_ptr error, QString stage) {
        m_lastSyncFailure = SyncFailure{std::move(error), std::move(stage)};
    }
    void forgetSyncFailure() { m_lastSyncFailure.reset(); }

    // --- the transport and the heartbeats that run with it ---
    Transport transport;
    // The presence heartbeat of `context` now and every
    // kPresenceIntervalMs, and the clock's estimate every kClockResyncMs.
    void startHeartbeats(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                         quint64 attempt);
    void stopHeartbeats();

private:
    // Whether a beat of `attempt` may run now (none runs twice at once);
    // marks it running.
    [[nodiscard]] bool beginsBeat(quint64 attempt, const ShareSessionContextPtr &context,
                                  bool &busy) const;
    [[nodiscard]] QCoro::Task<void> presenceBeat(SharedPlaybackRoleContext *ctx,
                                                 ShareSessionContextPtr context, quint64 attempt,
                                                 std::shared_ptr<bool> busy);
    [[nodiscard]] QCoro::Task<void> resyncClock(SharedPlaybackRoleContext *ctx,
                                                ShareSessionContextPtr context, quint64 attempt,
                                                std::shared_ptr<bool> busy);

    ShareSessionContextPtr m_context;
    quint64 m_attempt = 0;
    SharedPlaybackUiStatus m_status = SharedPlaybackUiStatus::idle;
    std::optional<QString> m_lastError;
    std::optional<SyncFailure> m_lastSyncFailure;
    utils::Timer m_presenceTimer;
    utils::Timer m_clockTimer;
};

} // namespace lirva::app::shared_playback
