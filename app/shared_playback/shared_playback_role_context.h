#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_session.h"
#include "app/shared_playback/snapshot_store.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace lirva::utils {
class Logger;
}

namespace lirva::app::shared_playback {

class SharedPlaybackBackend;
struct SharedQueuePlan;

// What the engine's role classes (the command ledger, the host lease, the
// snapshot store) reach of the coordinator that owns them: the joined
// session and its attempt, the applied snapshot, server time, the backend,
// the log, the coordinator's emissions and the one snapshot fetch every
// caller shares. The coordinator implements it; private to the engine's
// folder.
class SharedPlaybackRoleContext {
public:
    // Ends with the coordinator: a role's coroutine checks it after each
    // wait, and its timers run in it.
    [[nodiscard]] virtual QObject *lifetime() = 0;
    [[nodiscard]] virtual const ShareSessionContextPtr &sessionContext() const = 0;
    [[nodiscard]] virtual quint64 sessionAttempt() const = 0;
    // Whether `attempt` and `context` are still the joined session's.
    [[nodiscard]] virtual bool isCurrent(quint64 attempt,
                                         const ShareSessionContextPtr &context) const = 0;
    [[nodiscard]] virtual const PlaybackSnapshotPtr &appliedSnapshot() const = 0;
    [[nodiscard]] virtual qint64 serverNowMs() const = 0;
    [[nodiscard]] virtual const std::shared_ptr<SharedPlaybackBackend> &backend() const = 0;
    [[nodiscard]] virtual utils::Logger &log() = 0;

    virtual void emitState(SharedPlaybackUiStatus status,
                           std::optional<QString> error = std::nullopt,
                           std::optional<QString> acknowledgedCommandId = std::nullopt) = 0;
    virtual void
    emitSnapshotReadiness(const PlaybackSnapshotPtr &snapshot,
                          std::optional<QString> acknowledgedCommandId = std::nullopt,
                          std::optional<bool> requiresHostObservation = std::nullopt) = 0;
    virtual void applySnapshot(PlaybackSnapshot snapshot, quint64 attempt,
                               std::optional<bool> requiresHostObservation = std::nullopt,
                               bool emitReadiness = true) = 0;
    // The snapshot fetch every caller shares (single flight).
    [[nodiscard]] virtual QCoro::Task<ShareSnapshotResponse>
    fetchSnapshotSingleFlight(quint64 attempt, bool forceQueue, QString purpose) = 0;

    // --- what the snapshot store asks ---
    [[nodiscard]] virtual std::optional<QString> submittingCommand() const = 0;
    // Settles the pending command by `statuses`; false when none was pending.
    [[nodiscard]] virtual bool
    reconcileCommandStatuses(const std::vector<ShareCommandStatus> &statuses,
                             const std::optional<QString> &submittingAtStart) = 0;
    // How many queue items around the current one a snapshot may carry; none
    // for the whole queue.
    [[nodiscard]] virtual std::optional<qint64>
    queueWindowFor(const ShareSessionContextPtr &context) const = 0;
    // The snapshot as the queue's loaded pages complete it; none to keep it.
    [[nodiscard]] virtual std::optional<PlaybackSnapshot>
    mergeQueueWindow(const ShareSessionContextPtr &context,
                     const ShareSnapshotResponse &response) = 0;
    // A fetched snapshot replaces the host's volume state.
    virtual void resetHostVolume() = 0;
    // The download `fetch` ended: its transfer is kept until the loop has
    // left it, and the single flight is free again.
    virtual void endSnapshotFetch(const std::shared_ptr<SnapshotStore::Fetch> &fetch) = 0;

    // --- what the host lease asks ---
    // The change set from `base` to `observed`, where the backend takes one.
    [[nodiscard]] virtual std::optional<SharedQueuePlan>
    planHostQueueOps(const PlaybackSnapshot &base, const PlaybackSnapshot &observed) = 0;
    virtual void setQueueOpsVersion(qint64 version) = 0;
    virtual void scheduleHostObservationRetry(const ShareSessionContextPtr &context,
                                              quint64 attempt, const QString &reason) = 0;
    // Fetches the command the backend holds for this host.
    [[nodiscard]] virtual QCoro::Task<void> recoverHostCommand(ShareSessionContextPtr context,
                                                               quint64 attempt) = 0;
    virtual void clearHostCommandRecovery() = 0;
    // This host was replaced (a newer generation): it steps down.
    [[nodiscard]] virtual QCoro::Task<void> invalidateReplacedHost(ShareSessionContextPtr context,
                                                                   qint64 newGeneration,
                                                                   QString source) = 0;

protected:
    ~SharedPlaybackRoleContext() = default;
};

} // namespace lirva::app::shared_playback
