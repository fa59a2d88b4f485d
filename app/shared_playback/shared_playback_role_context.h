#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_session.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

class QObject;

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::api::models {
struct ShareSessionPresenceDto;
}

namespace lirva::app::shared_playback {

class CommandLedger;
class HostLease;
class SharedPlaybackBackend;
class SharedPlaybackClock;
class SnapshotStore;

// What the engine's role classes (the command ledger, the host lease, the
// snapshot store) reach of the coordinator that owns them: the joined
// session and its attempt, server time, the backend, the scheduler and the
// log, the other roles, the coordinator's emissions and the ends of a
// session. The coordinator implements it; private to the engine's folder.
class SharedPlaybackRoleContext {
public:
    // Ends with the coordinator: a role's coroutine checks it after each
    // wait, and its timers run in it.
    [[nodiscard]] virtual QObject *lifetime() = 0;
    [[nodiscard]] virtual const SharedSession &session() const = 0;
    [[nodiscard]] const ShareSessionContextPtr &sessionContext() const {
        return session().context();
    }
    [[nodiscard]] quint64 sessionAttempt() const { return session().attempt(); }
    // Whether `attempt` and `context` are still the joined session's.
    [[nodiscard]] bool isCurrent(quint64 attempt, const ShareSessionContextPtr &context) const {
        return session().isCurrent(attempt, context);
    }
    [[nodiscard]] virtual qint64 serverNowMs() const = 0;
    // The server clock's estimate, which the session's heartbeat renews.
    [[nodiscard]] virtual SharedPlaybackClock &sessionClock() = 0;
    [[nodiscard]] virtual const std::shared_ptr<SharedPlaybackBackend> &backend() const = 0;
    [[nodiscard]] virtual utils::Scheduler &scheduler() = 0;
    [[nodiscard]] virtual utils::Logger &log() = 0;

    // --- the roles ---
    [[nodiscard]] virtual SnapshotStore &snapshots() = 0;
    [[nodiscard]] virtual CommandLedger &commands() = 0;
    [[nodiscard]] virtual HostLease &host() = 0;
    [[nodiscard]] const PlaybackSnapshotPtr &appliedSnapshot();

    // --- the coordinator's emissions ---
    virtual void emitState(SharedPlaybackUiStatus status,
                           std::optional<QString> error = std::nullopt,
                           std::optional<QString> acknowledgedCommandId = std::nullopt) = 0;
    virtual void
    emitSnapshotReadiness(const PlaybackSnapshotPtr &snapshot,
                          std::optional<QString> acknowledgedCommandId = std::nullopt,
                          std::optional<bool> requiresHostObservation = std::nullopt) = 0;
    // A step of the session failed: logged once and shown as a sync error.
    virtual void syncFailed(const QString &stage, std::exception_ptr error,
                            const ShareSessionContextPtr &context) = 0;
    // A fetched snapshot replaces the host's volume state.
    virtual void resetHostVolume() = 0;
    // Hands a command to the host's player.
    virtual void emitHostCommand(const PendingPlaybackCommand &command) = 0;
    // Asks the host's player what it plays now.
    virtual void emitObservationRequest() = 0;
    // What the presence heartbeat of `context` heard (none: no answer).
    virtual void
    publishPresence(const ShareSessionContext &context,
                    const std::optional<api::models::ShareSessionPresenceDto> &presence) = 0;

    // --- the ends of a session ---
    // Connects again to `context` (the host's resumed one).
    [[nodiscard]] virtual QCoro::Task<void> rejoin(ShareSessionContextPtr context) = 0;
    // The session is closed for this participant (or its access revoked):
    // its listeners hear it, and it is left here.
    [[nodiscard]] virtual QCoro::Task<void> closeSession(ShareSessionContextPtr context) = 0;
    // This host was replaced (a newer generation): it steps down.
    [[nodiscard]] virtual QCoro::Task<void> invalidateReplacedHost(ShareSessionContextPtr context,
                                                                   qint64 newGeneration,
                                                                   QString source) = 0;

protected:
    ~SharedPlaybackRoleContext() = default;
};

} // namespace lirva::app::shared_playback
