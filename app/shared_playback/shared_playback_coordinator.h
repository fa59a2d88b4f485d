#pragma once

#include "app/shared_playback/command_ledger.h"
#include "app/shared_playback/host_lease.h"
#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_models.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "app/shared_playback/shared_playback_realtime_link.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/shared_session.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
class RandomSource;
} // namespace lirva::utils

namespace lirva::api::models {
struct ShareSessionPresenceDto;
}

namespace lirva::app::shared_playback {

class SharedPlaybackBackend;
class SharedPlaybackTransfer;
class SharedQueuePages;
struct SharedQueuePlan;

// One heartbeat's word on the session: this connection and what the
// backend answered (none when it answered nothing or failed).
struct SharedPresenceEvent {
    QString connectionId;
    std::optional<bool> hostOnline;
    std::optional<bool> requiresHostObservation;
    std::optional<QString> visibility;
    // Who else is here, as the heartbeat's answer counts them: the screens
    // show these numbers.
    std::optional<qint64> remoteControllers;
    std::optional<qint64> listeningControllers;
    std::optional<qint64> listeners;
    std::optional<qint64> connectedClients;
    bool answered = false;
};

// One emission of the coordinator.
struct SharedPlaybackViewState {
    SharedPlaybackUiStatus status = SharedPlaybackUiStatus::idle;
    ShareSessionContextPtr context;
    PlaybackSnapshotPtr snapshot;
    std::optional<QString> error;
    std::optional<QString> acknowledgedCommandId;
};

// What the coordinator needs from outside: the backend (the REST client in
// the app), realtime tokens (the connection token without a channel, a
// channel's subscription token with one; none when the backend gives none),
// the realtime endpoint, how a realtime link is made (none: the WebSocket
// client), the scheduler every timer runs on and whose clock is the local
// clock, the reconnect jitter and a logger.
struct SharedPlaybackCoordinatorDeps {
    std::shared_ptr<SharedPlaybackBackend> api;
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> channel)>
        realtimeToken;
    QUrl realtimeEndpoint;
    SharedPlaybackRealtimeLinkFactory realtimeLink;
    utils::Scheduler *scheduler = nullptr;
    utils::RandomSource *random = nullptr;
    utils::Logger *logger = nullptr;
};

// The engine of shared listening on this computer: at most one joined
// session, kept in step with the backend through the server clock, the
// realtime transport and subscription, and the authoritative snapshot. It
// speaks through its signals and its readable state. One per signed-in
// user scope, never disposed while the app runs.
class SharedPlaybackCoordinator
    : public QObject
    , private SharedPlaybackRoleContext {
    Q_OBJECT
public:
    static constexpr qint64 kRequestLimitMs = SharedSession::kRequestLimitMs;
    static constexpr int kQueueWindow = SnapshotStore::kQueueWindow;
    static constexpr qint64 kPresenceIntervalMs = SharedSession::kPresenceIntervalMs;
    static constexpr qint64 kLeaseIntervalMs = HostLease::kLeaseIntervalMs;
    static constexpr qint64 kLeaseRequestLimitMs = HostLease::kLeaseRequestLimitMs;
    static constexpr qint64 kRetryMs = CommandLedger::kRetryMs;
    static constexpr qint64 kClockResyncMs = SharedSession::kClockResyncMs;
    static constexpr qint64 kExpiryGraceMs = CommandLedger::kExpiryGraceMs;

    using SubmitOptions = SharedPlaybackSubmitOptions;

    explicit SharedPlaybackCoordinator(SharedPlaybackCoordinatorDeps deps,
                                       QObject *parent = nullptr);
    ~SharedPlaybackCoordinator() override;

    // Starts (or restarts) synchronisation; completes once synchronised or
    // superseded, fails with the error of the stage that failed.
    [[nodiscard]] QCoro::Task<void> connect(ShareSessionContextPtr context);
    [[nodiscard]] QCoro::Task<void> reconnectTransport();
    [[nodiscard]] QCoro::Task<void> leave(bool closeForOwner = false);
    // The services it works with are going (the app's container tears
    // down): what it runs of the session on its own stops, telling the
    // backend nothing: the lease renewals, heartbeats and clock syncs, the
    // transport, and a connect under way ends at its next step. Whoever
    // still holds it (a task waiting on that connect) can only let it go.
    void stop();
    // Fetches the authoritative snapshot again.
    [[nodiscard]] QCoro::Task<void> refreshSnapshot(bool forceQueue = false);
    // Takes the host role back for the current context; callers of the same
    // context share one request.
    [[nodiscard]] QCoro::Task<void> resumeHost();
    // Asks the host to change playback. An outcome that may or may not have
    // reached the backend completes normally and is settled by snapshots.
    [[nodiscard]] QCoro::Task<void> submitCommand(SharedPlaybackCommandType type,
                                                  SubmitOptions options = {});
    // The host commits what its player does (with the acknowledgement of a
    // command it carried out).
    [[nodiscard]] QCoro::Task<void> commitNativeObservation(std::optional<NativeApplyAck> ack,
                                                            PlaybackSnapshot observed);
    // The host reports that it could not carry out `command`.
    [[nodiscard]] QCoro::Task<void> rejectHostCommand(PendingPlaybackCommand command,
                                                      QString errorCode);

    [[nodiscard]] bool isCurrentContext(const ShareSessionContextPtr &context) const;
    void reportUnavailableOnDevice(const QString &reason);
    void reportHostObservationBlocked(const QString &reason);

    [[nodiscard]] const ShareSessionContextPtr &context() const { return m_session.context(); }
    [[nodiscard]] const PlaybackSnapshotPtr &snapshot() const { return m_snapshots.current(); }
    [[nodiscard]] SharedPlaybackUiStatus status() const { return m_session.status(); }
    [[nodiscard]] const SharedPlaybackClock &clock() const { return m_clock; }
    [[nodiscard]] const std::shared_ptr<SharedPlaybackBackend> &api() const { return m_deps.api; }
    // Where realtime tokens come from (a copy: it outlives the coordinator's
    // transport while a request is on its way).
    [[nodiscard]] auto realtimeTokenSource() const { return m_deps.realtimeToken; }
    [[nodiscard]] bool isSubscribed() const { return m_session.transport.subscribed; }
    // None without a realtime client.
    [[nodiscard]] std::optional<services::network::realtime::RealtimeClientState>
    connectionState() const;
    [[nodiscard]] bool hasPendingCommand() const { return m_commands.pending().has_value(); }
    [[nodiscard]] const std::optional<PendingPlaybackCommand> &pendingCommand() const {
        return m_commands.pending();
    }
    [[nodiscard]] const std::shared_ptr<SharedQueuePages> &queuePages() const {
        return m_snapshots.pages();
    }
    [[nodiscard]] bool isQueuePaging() const { return m_snapshots.isPaging(); }
    [[nodiscard]] qint64 queueOpsVersion() const { return m_snapshots.queueOpsVersion(); }
    [[nodiscard]] bool isAwaitingHostCommand() const { return m_host.isAwaitingCommand(); }

    // Why the last synchronisation failed and at which step; cleared by each
    // connect.
    using SyncFailure = SharedSession::SyncFailure;
    [[nodiscard]] const std::optional<SyncFailure> &lastSyncFailure() const {
        return m_session.lastSyncFailure();
    }

signals:
    void states(const lirva::app::shared_playback::SharedPlaybackViewState &state);
    void hostCommands(const lirva::app::shared_playback::PendingPlaybackCommand &command);
    // A host volume state, or none after each applied fetched snapshot.
    void volumeEvents(const std::optional<nlohmann::ordered_json> &state);
    void observationRequests();
    void presenceEvents(const lirva::app::shared_playback::SharedPresenceEvent &event);
    void closedSessions(const lirva::app::shared_playback::ShareSessionContextPtr &context);

private:
    struct Readiness;
    struct QueuedEvent;

    // --- the role context (what the command ledger, host lease and
    // snapshot store reach) ---
    [[nodiscard]] QObject *lifetime() override { return this; }
    [[nodiscard]] const SharedSession &session() const override { return m_session; }
    // Server time, as the pending command's expiry is compared with it.
    [[nodiscard]] qint64 serverNowMs() const override { return m_clock.serverNowMs(); }
    [[nodiscard]] SharedPlaybackClock &sessionClock() override { return m_clock; }
    [[nodiscard]] const std::shared_ptr<SharedPlaybackBackend> &backend() const override {
        return m_deps.api;
    }
    [[nodiscard]] utils::Scheduler &scheduler() override { return m_scheduler; }
    [[nodiscard]] utils::Logger &log() override { return m_logger; }
    [[nodiscard]] SnapshotStore &snapshots() override { return m_snapshots; }
    [[nodiscard]] CommandLedger &commands() override { return m_commands; }
    [[nodiscard]] HostLease &host() override { return m_host; }
    void emitState(SharedPlaybackUiStatus status, std::optional<QString> error = std::nullopt,
                   std::optional<QString> acknowledgedCommandId = std::nullopt) override;
    void emitSnapshotReadiness(const PlaybackSnapshotPtr &snapshot,
                               std::optional<QString> acknowledgedCommandId = std::nullopt,
                               std::optional<bool> requiresHostObservation = std::nullopt) override;
    void syncFailed(const QString &stage, std::exception_ptr error,
                    const ShareSessionContextPtr &context) override;
    void resetHostVolume() override { emit volumeEvents(std::nullopt); }
    void emitHostCommand(const PendingPlaybackCommand &command) override {
        emit hostCommands(command);
    }
    void emitObservationRequest() override { emit observationRequests(); }
    void
    publishPresence(const ShareSessionContext &context,
                    const std::optional<api::models::ShareSessionPresenceDto> &presence) override;
    [[nodiscard]] QCoro::Task<void> rejoin(ShareSessionContextPtr context) override {
        return connect(std::move(context));
    }
    [[nodiscard]] QCoro::Task<void> closeSession(ShareSessionContextPtr context) override;

    [[nodiscard]] bool alreadyFailedAt(const QString &stage) const;
    void joinSession(const ShareSessionContextPtr &context);
    void logSyncCompleted(const ShareSessionContext &context);

    void createClient(const QString &token, quint64 attempt, const ShareSessionContextPtr &context,
                      const std::shared_ptr<Readiness> &readiness);
    void subscribe(quint64 attempt, const ShareSessionContextPtr &context,
                   const std::shared_ptr<Readiness> &readiness);
    void linkRetrying(Readiness &readiness, const QString &what, quint32 code,
                      const QString &reason, const QString &where);
    [[nodiscard]] std::function<void(quint32, const QString &)>
    linkEndSlot(quint64 attempt, ShareSessionContextPtr context,
                std::shared_ptr<Readiness> readiness, QString failedStage, QString stage,
                QString message);
    [[nodiscard]] std::function<void(const services::network::realtime::RealtimeError &)>
    linkErrorSlot(quint64 attempt, ShareSessionContextPtr context,
                  std::shared_ptr<Readiness> readiness, QString stage);
    void onPublication(quint64 attempt, const ShareSessionContextPtr &context,
                       const services::network::realtime::RealtimePublicationEvent &event);
    [[nodiscard]] QCoro::Task<void>
    onSubscribed(quint64 attempt, ShareSessionContextPtr context,
                 std::shared_ptr<Readiness> readiness,
                 services::network::realtime::RealtimeSubscribedEvent event);

    [[nodiscard]] QCoro::Task<void> enqueueRealtimeEvent(SharedPlaybackRealtimeEvent event,
                                                         quint64 attempt);
    [[nodiscard]] QCoro::Task<void> runRealtimeChain();
    [[nodiscard]] QCoro::Task<void> handleRealtimeEvent(SharedPlaybackRealtimeEvent event,
                                                        quint64 attempt);
    [[nodiscard]] QCoro::Task<void> handleSessionStatus(const SharedPlaybackRealtimeEvent &event,
                                                        quint64 attempt);

    [[nodiscard]] QCoro::Task<void> invalidateLocalSession(ShareSessionContextPtr context);
    [[nodiscard]] QCoro::Task<void> invalidateReplacedHost(ShareSessionContextPtr context,
                                                           qint64 newGeneration,
                                                           QString source) override;
    void disposeTransport();

    [[nodiscard]] QString sessionText() const;

    SharedPlaybackCoordinatorDeps m_deps;
    utils::Scheduler &m_scheduler;
    utils::Logger &m_logger;
    SharedPlaybackClock m_clock;

    // The joined session: context, attempt, status, transport and the
    // presence and clock heartbeats.
    SharedSession m_session;
    std::shared_ptr<Readiness> m_readiness;
    // The applied snapshot, its download, the queue's pages and the host's
    // change-set permission.
    SnapshotStore m_snapshots;
    // Commands: the pending one, its submission and check, and what a host
    // has handed to its player.
    CommandLedger m_commands;
    // The host's lease, resumes, observation in flight and the wait for a
    // command held for it.
    HostLease m_host;
    std::deque<std::shared_ptr<QueuedEvent>> m_realtimeQueue;
    bool m_realtimeChainRunning = false;
};

} // namespace lirva::app::shared_playback
