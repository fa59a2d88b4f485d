/*
 * Runs one shared playback session at a time over a realtime link. connect measures the clock,
 * fetches a token, opens and subscribes the link and waits for the first snapshot. It takes a new
 * attempt number, and slots and resumed coroutines compare theirs with the current one, so work of
 * a replaced connect drops out. Publications are buffered until a snapshot is applied, then pass
 * one by one through a queue to m_snapshots, m_commands and m_host. Results leave as signals,
 * mainly `states`, and disposeTransport undoes what a connect has set up.
 */
#include "app/shared_playback/shared_playback_coordinator.h"

#include "api/models/share_session_presence_dto.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace lirva::app::shared_playback {

namespace rt = services::network::realtime;
using detail::SharedPlaybackStateError;
using detail::sharedPlaybackWithin;

namespace {

const QString kRealtimePath = QStringLiteral("/connection/websocket");

QString clientStateName(std::optional<rt::RealtimeClientState> state) {
    if (!state) {
        return QStringLiteral("disconnected");
    }
    switch (*state) {
    case rt::RealtimeClientState::Connecting:
        return QStringLiteral("connecting");
    case rt::RealtimeClientState::Connected:
        return QStringLiteral("connected");
    case rt::RealtimeClientState::Disconnected:
        break;
    }
    return QStringLiteral("disconnected");
}

// Makes a task of a completion, because sharedPlaybackWithin puts its limit on a task. The
// completion is taken by value: the copy shares its outcome with the original and stays valid in
// the coroutine while the caller's object may go.
QCoro::Task<void> sharedPlaybackWait(utils::SharedCompletion<bool> completion) {
    co_await completion.waitAsync();
}

} // namespace

namespace {

// Answers the link when it needs a new token: for the connection without a channel, for the
// subscription with one. A missing token or a destroyed coordinator gives an empty string instead
// of an error.
QCoro::Task<QString> sharedPlaybackRealtimeToken(QPointer<SharedPlaybackCoordinator> self,
                                                 std::optional<QString> channel) {
    if (!self) {
        co_return QString();
    }
    // The source is copied before the wait, and `self` is not used after it, so the coordinator
    // may be destroyed while the token is on its way.
    const auto source = self->realtimeTokenSource();
    const std::optional<QString> fresh = co_await source(std::move(channel));
    co_return fresh.value_or(QString());
}

// Fetches the token for the first connection. The result goes through a shared string because
// connect's time limit can give up while this task goes on; a late answer is then still written to
// live memory. Unlike a refresh, a missing or empty token is an error here and ends the connect at
// its "connection_token" stage.
QCoro::Task<void> sharedPlaybackConnectionToken(QPointer<SharedPlaybackCoordinator> self,
                                                std::shared_ptr<QString> out) {
    if (!self) {
        co_return;
    }
    const auto source = self->realtimeTokenSource();
    const std::optional<QString> token = co_await source(std::nullopt);
    if (!token || token->isEmpty()) {
        throw SharedPlaybackStateError("Unable to get Centrifugo connection token");
    }
    *out = *token;
}

} // namespace

// One connect's view of its transport: whether it connected and subscribed,
// whether the first snapshot is applied, and the last event seen.
struct SharedPlaybackCoordinator::Readiness {
    utils::SharedCompletion<bool> connected;
    utils::SharedCompletion<bool> subscribed;
    utils::SharedCompletion<bool> snapshotReady;
    // Quoted in the message of the subscription timeout, so the slots update it as the link moves
    // on.
    QString lastEvent = QStringLiteral("transport_setup");

    // connect waits on the three completions in turn. Failing all of them makes it throw at the
    // one it is waiting on, or at the next one it comes to.
    void fail(const std::exception_ptr &error) {
        connected.fail(error);
        subscribed.fail(error);
        snapshotReady.fail(error);
    }
    // Releases a waiting connect without an error. `true` therefore does not prove that the link
    // is up: whoever waited must still check that its attempt is current before it acts.
    void supersede() {
        connected.complete(true);
        subscribed.complete(true);
        snapshotReady.complete(true);
    }
};

// An event on its way through runRealtimeChain. `attempt` is the connect it arrived under, so that
// an event left over from an earlier one is skipped, and `done` is completed whether its handling
// worked or threw.
struct SharedPlaybackCoordinator::QueuedEvent {
    SharedPlaybackRealtimeEvent event;
    quint64 attempt = 0;
    utils::SharedCompletion<bool> done;
};

// m_deps is filled first, as the other members are built from its scheduler and logger; both
// pointers must be set. The stopwatch of m_clock starts here, with an offset of 0 until a connect
// has measured one.
SharedPlaybackCoordinator::SharedPlaybackCoordinator(SharedPlaybackCoordinatorDeps deps,
                                                     QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_scheduler(*m_deps.scheduler)
    , m_logger(*m_deps.logger)
    , m_clock(*m_deps.scheduler)
    , m_session(*m_deps.scheduler)
    , m_snapshots(*m_deps.scheduler)
    , m_commands(*m_deps.scheduler)
    , m_host(*m_deps.scheduler) {}

SharedPlaybackCoordinator::~SharedPlaybackCoordinator() {
    stop();
}

void SharedPlaybackCoordinator::stop() {
    // Work still in flight belongs to no attempt from here on: it is
    // released now (a fetch's request is aborted) and drops its results. The
    // attempt goes first: the transport's readiness, completed as it is
    // disposed, resumes a waiting connect, which must find itself stale
    // rather than start the timers again.
    m_session.nextAttempt();
    disposeTransport();
}

// No value means that there is no link object at all, which differs from a link that exists but is
// disconnected.
std::optional<rt::RealtimeClientState> SharedPlaybackCoordinator::connectionState() const {
    if (m_session.transport.client == nullptr) {
        return std::nullopt;
    }
    return m_session.transport.client->state();
}

bool SharedPlaybackCoordinator::isCurrentContext(const ShareSessionContextPtr &context) const {
    return m_session.isCurrentContext(context);
}

QString SharedPlaybackCoordinator::sessionText() const {
    return m_session.context() ? m_session.context()->sessionId : QString();
}

// Records the status and tells the listeners. The log line is written for a change of status or
// when there is a reason, but the signal goes out on each call, since the snapshot or the
// acknowledged command may be new while the status stays the same.
void SharedPlaybackCoordinator::emitState(SharedPlaybackUiStatus status,
                                          std::optional<QString> error,
                                          std::optional<QString> acknowledgedCommandId) {
    const SharedPlaybackUiStatus previous = m_session.show(status, error);
    if (previous != status || error) {
        m_logger.i(
            QStringLiteral("Shared playback status: ") + valueName(previous) +
                QStringLiteral(" -> ") + valueName(status) + QStringLiteral(", session=") +
                sessionText() + QStringLiteral(", generation=") +
                QString::number(m_snapshots.generationOr(m_session.context())) +
                QStringLiteral(", revision=") + m_snapshots.revisionText() +
                QStringLiteral(", pendingCommand=") +
                (m_commands.pending() ? m_commands.pending()->commandId : QStringLiteral("null")) +
                QStringLiteral(", reason=") + error.value_or(QStringLiteral("null")),
            detail::coordinatorTag());
    }
    // `error` and the command id are moved away here, so the log text above has to be built before
    // this statement.
    emit states(SharedPlaybackViewState{status, m_session.context(), m_snapshots.current(),
                                        std::move(error), std::move(acknowledgedCommandId)});
}

// Chooses the status that fits the snapshot, the pending command and the role. With nothing
// pending, an awaited host observation gives applying, otherwise synced. With a command pending,
// the host shows applying and the others commandPending. Example: no snapshot, no pending command
// and no word from the server give applying with the reason "awaiting_initial_host_observation".
void SharedPlaybackCoordinator::emitSnapshotReadiness(const PlaybackSnapshotPtr &snapshot,
                                                      std::optional<QString> acknowledgedCommandId,
                                                      std::optional<bool> requiresHostObservation) {
    if (m_host.isAwaitingCommand() && !m_commands.pending()) {
        emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("awaiting_host_command"));
        return;
    }
    // The server's word wins when it gave one. Without it a snapshot that lacks authoritative
    // playback, or no snapshot at all, counts as still waiting for the host.
    const bool awaitingObservation = requiresHostObservation
                                         ? *requiresHostObservation
                                         : !(snapshot && snapshot->hasAuthoritativePlayback());
    SharedPlaybackUiStatus status = SharedPlaybackUiStatus::synced;
    if (!m_commands.pending()) {
        status =
            awaitingObservation ? SharedPlaybackUiStatus::applying : SharedPlaybackUiStatus::synced;
    } else {
        status = m_session.context() && m_session.context()->capabilities.isHost
                     ? SharedPlaybackUiStatus::applying
                     : SharedPlaybackUiStatus::commandPending;
    }
    emitState(status,
              awaitingObservation
                  ? std::optional<QString>(QStringLiteral("awaiting_initial_host_observation"))
                  : std::nullopt,
              std::move(acknowledgedCommandId));
}

void SharedPlaybackCoordinator::syncFailed(const QString &stage, std::exception_ptr error,
                                           const ShareSessionContextPtr &context) {
    // The same failure can arrive twice: a link slot reports it and hands the same exception to
    // the readiness, where the waiting connect catches it and reports it again. Comparing the
    // exception pointers drops the second report and keeps the stage of the first.
    if (m_session.lastSyncFailure() && m_session.lastSyncFailure()->error == error) {
        return;
    }
    m_session.recordSyncFailure(error, stage);
    const QString text = detail::coordinatorErrorText(error);
    m_logger.e(QStringLiteral("Shared playback sync failed: stage=") + stage +
                   QStringLiteral(", session=") + (context ? context->sessionId : QString()) +
                   QStringLiteral(", generation=") +
                   QString::number(m_snapshots.generationOr(m_session.context())) +
                   QStringLiteral(", revision=") + m_snapshots.revisionText() +
                   QStringLiteral(", connection=") + (context ? context->connectionId : QString()) +
                   QStringLiteral(", error=") + text,
               utils::LogError(error), detail::coordinatorTag());
    emitState(SharedPlaybackUiStatus::syncError, stage + QStringLiteral(": ") + text);
}

// Tells whether the failure on show came from `stage`. The status is checked as well as the
// record, so an old failure no longer counts once another status has been shown.
bool SharedPlaybackCoordinator::alreadyFailedAt(const QString &stage) const {
    return m_session.status() == SharedPlaybackUiStatus::syncError && m_session.lastSyncFailure() &&
           m_session.lastSyncFailure()->stage == stage;
}

void SharedPlaybackCoordinator::reportUnavailableOnDevice(const QString &reason) {
    emitState(SharedPlaybackUiStatus::unavailableOnDevice, reason);
}

// Shows an error without recording a sync failure, so alreadyFailedAt and the check for repeated
// failures in syncFailed go on from whatever was recorded before.
void SharedPlaybackCoordinator::reportHostObservationBlocked(const QString &reason) {
    m_logger.e(QStringLiteral("Shared playback host observation blocked: session=") +
                   sessionText() + QStringLiteral(", generation=") +
                   QString::number(m_session.context() ? m_session.context()->generation : 0) +
                   QStringLiteral(", revision=") + m_snapshots.revisionText() +
                   QStringLiteral(", reason=") + reason,
               utils::LogError(QStringLiteral("StateError: ") + reason), detail::coordinatorTag());
    emitState(SharedPlaybackUiStatus::syncError, reason);
}

// Takes `context` as the joined session: what was held of another session
// (its queue's pages, snapshot, commands and transport state) is dropped.
void SharedPlaybackCoordinator::joinSession(const ShareSessionContextPtr &context) {
    m_snapshots.join(context);
    m_session.join(context);
    m_commands.clear();
    m_host.forgetInflightObservation();
    // While this is false onPublication buffers events, and the next subscription counts as the
    // initial one and fetches a snapshot.
    m_session.transport.snapshotApplied = false;
    m_session.transport.subscribed = false;
    m_session.transport.interrupted = false;
    // Without a remembered epoch the first subscription of the new connect cannot be taken for a
    // gap in the stream.
    m_session.transport.streamEpoch.reset();
    m_session.transport.bufferedEvents.clear();
    m_commands.forgetHandedOver();
}

void SharedPlaybackCoordinator::logSyncCompleted(const ShareSessionContext &context) {
    const PlaybackSnapshotPtr &snapshot = m_snapshots.current();
    m_logger.i(
        QStringLiteral("Shared playback sync completed: session=") + context.sessionId +
            QStringLiteral(", generation=") + QString::number(snapshot ? snapshot->generation : 0) +
            QStringLiteral(", revision=") + QString::number(snapshot ? snapshot->revision : 0) +
            QStringLiteral(", queueRevision=") +
            QString::number(snapshot ? snapshot->queueRevision : 0),
        detail::coordinatorTag());
}

// Brings up the session of `context`, one stage after another, and ends once the first snapshot is
// applied. A failure is shown with its stage and thrown to the caller. A connect that was replaced
// meanwhile can return normally, so a normal return alone does not mean that this session is
// running.
QCoro::Task<void> SharedPlaybackCoordinator::connect(ShareSessionContextPtr context) {
    // The coordinator can be destroyed during any wait below. `self` turns null then, and is
    // tested after a wait before a member is touched.
    QPointer<SharedPlaybackCoordinator> self(this);
    m_session.forgetSyncFailure();
    // Refused before the attempt number moves, so a context with another protocol version leaves a
    // running session connected. A null context is reported as protocol 0.
    if (!context || context->protocolVersion != 1) {
        throw std::invalid_argument((QStringLiteral("Unsupported shared playback protocol ") +
                                     QString::number(context ? context->protocolVersion : 0))
                                        .toStdString());
    }
    // The number moves on before the old transport goes. Disposing releases an earlier connect
    // that still waits, and that one must already find itself stale.
    const quint64 attempt = m_session.nextAttempt();
    disposeTransport();
    // Code released by the disposal may have started a connect of its own. The newer one wins and
    // this one stops before it joins anything.
    if (attempt != m_session.attempt()) {
        co_return;
    }
    joinSession(context);
    emitState(SharedPlaybackUiStatus::connecting);
    // Has to come after disposeTransport, which stops m_host.
    m_host.startLease(*this, context, attempt);

    // Changed before each step, so that the catch block below can name the step that failed.
    QString stage = QStringLiteral("clock_sync");
    try {
        m_logger.i(QStringLiteral("Shared playback sync started: session=") + context->sessionId +
                       QStringLiteral(", generation=") + QString::number(context->generation) +
                       QStringLiteral(", connection=") + context->connectionId +
                       QStringLiteral(", role=") + valueName(context->role),
                   detail::coordinatorTag());
        // The source holds its own reference to the backend, because the samples can go on after
        // the coordinator is gone.
        const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
        SharedPlaybackClock::SampleSource source = [api]() { return api->clock(); };
        // Estimated on a copy the samples may outlive the coordinator with
        // (the wait below gives up at its limit while they go on); taken
        // over only by the connect it belongs to.
        const auto estimate = std::make_shared<SharedPlaybackClock>(m_clock);
        // One limit covers the measurement as a whole, not each request in it.
        co_await sharedPlaybackWithin(
            &m_scheduler, kRequestLimitMs, QStringLiteral("Shared playback clock sync timed out"),
            detail::sharedPlaybackMeasureClock(estimate, std::move(source)));
        if (!self || !isCurrent(attempt, context)) {
            co_return;
        }
        // The estimate began as a copy of m_clock and so counts from the same stopwatch start.
        // Taking it over changes the offset and the uncertainty, not the local time they refer to.
        m_clock = *estimate;
        m_logger.i(QStringLiteral("Shared playback clock synchronized: session=") +
                       context->sessionId + QStringLiteral(", offsetMs=") +
                       QString::number(m_clock.offsetMs()) + QStringLiteral(", uncertaintyMs=") +
                       QString::number(m_clock.uncertaintyMs()),
                   detail::coordinatorTag());

        stage = QStringLiteral("connection_token");
        auto token = std::make_shared<QString>();
        co_await sharedPlaybackWithin(&m_scheduler, kRequestLimitMs,
                                      QStringLiteral("Shared playback connection token timed out"),
                                      sharedPlaybackConnectionToken(self, token));
        if (!self || !isCurrent(attempt, context)) {
            co_return;
        }

        stage = QStringLiteral("transport_setup");
        const auto readiness = std::make_shared<Readiness>();
        // Kept as a member too, so that disposeTransport can release this connect while it waits.
        // The local pointer keeps the object alive after the member is reset.
        m_readiness = readiness;
        createClient(*token, attempt, context, readiness);

        stage = QStringLiteral("subscription_setup");
        // The slots are connected and the subscription is requested before the link is told to
        // connect, so no early event of the link is missed.
        subscribe(attempt, context, readiness);
        // Signals sent while subscribing can lead a listener to leave or to connect again. The
        // client pointer is then null or belongs to another attempt and must not be used below.
        if (!isCurrent(attempt, context)) {
            co_return;
        }

        stage = QStringLiteral("transport_connect");
        m_session.transport.client->connectToServer();
        co_await sharedPlaybackWithin(
            &m_scheduler, kRequestLimitMs,
            QStringLiteral("Shared playback transport connection timed out"),
            sharedPlaybackWait(readiness->connected));
        // Lifetime is all that needs checking here. When this attempt is superseded all three
        // completions are completed together, so the code runs through the next waits to the
        // isCurrent check that stands before the heartbeats.
        if (!self) {
            co_return;
        }

        stage = QStringLiteral("subscription_ready");
        try {
            // Waits with the completion's own limit instead of sharedPlaybackWithin, because the
            // timeout message is to tell the link's state and last event at that moment. Other
            // failures of the readiness pass this catch unchanged.
            co_await readiness->subscribed.waitAsync(&m_scheduler, kRequestLimitMs);
        } catch (const utils::TimeoutError &) {
            if (!self) {
                // The detailed message reads the coordinator's members, so without a coordinator
                // the plain timeout is passed on.
                throw;
            }
            throw SharedPlaybackTimeoutError(
                (QStringLiteral("Shared playback subscription readiness timed out: transport=") +
                 clientStateName(connectionState()) + QStringLiteral(", lastEvent=") +
                 readiness->lastEvent)
                    .toStdString());
        }
        if (!self) {
            co_return;
        }

        stage = QStringLiteral("initial_snapshot");
        co_await sharedPlaybackWithin(&m_scheduler, kRequestLimitMs,
                                      QStringLiteral("Shared playback initial snapshot timed out"),
                                      sharedPlaybackWait(readiness->snapshotReady));
        if (!self || !isCurrent(attempt, context)) {
            co_return;
        }
        logSyncCompleted(*context);
        // Heartbeats start after the first snapshot is in place; a connect that fails or is
        // replaced earlier never starts them.
        m_session.startHeartbeats(*this, context, attempt);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // A replaced connect must not put its error over the status of its successor. Its caller
        // still gets the exception.
        if (self && isCurrent(attempt, context)) {
            syncFailed(stage, error, context);
        }
        throw;
    }
}

// Runs a full connect again with the context already held: new attempt, clock measurement,
// connection token and snapshot. The subscription starts with the token stored in that context.
QCoro::Task<void> SharedPlaybackCoordinator::reconnectTransport() {
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    m_logger.i(QStringLiteral("Shared playback transport reconnect started: session=") +
                   context->sessionId + QStringLiteral(", generation=") +
                   QString::number(context->generation) + QStringLiteral(", connection=") +
                   context->connectionId + QStringLiteral(", role=") + valueName(context->role),
               detail::coordinatorTag());
    // The local pointer keeps the context alive while connect drops the old state and joins the
    // same session again.
    co_await connect(context);
}

// Ends the session locally first and then tells the backend. Listeners therefore see idle without
// waiting for the network, and a failing request reaches the caller when the local session is
// already gone. An owner who asks for it closes the session for all; with any other role
// `closeForOwner` has no effect and the connection just leaves.
QCoro::Task<void> SharedPlaybackCoordinator::leave(bool closeForOwner) {
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        co_return;
    }
    // Backend and context are held in locals, since the session is given up before the request and
    // the coordinator may be destroyed during it.
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    co_await invalidateLocalSession(context);
    if (closeForOwner && context->role == SharedPlaybackRole::owner) {
        co_await api->close(context->sessionId);
    } else {
        co_await api->leave(context->sessionId, context->connectionId);
    }
}

// Creates the link and connects its transport signals, but does not open it; connect does that
// after subscribe. The slots capture the attempt and the context, so a signal that belongs to a
// replaced connect is ignored.
void SharedPlaybackCoordinator::createClient(const QString &token, quint64 attempt,
                                             const ShareSessionContextPtr &context,
                                             const std::shared_ptr<Readiness> &readiness) {
    rt::RealtimeClientOptions options;
    options.endpoint = m_deps.realtimeEndpoint;
    options.token = token;
    QPointer<SharedPlaybackCoordinator> self(this);
    // The link can ask for a token much later. The weak pointer lets that request end with an
    // empty token once the coordinator is gone.
    options.getToken = [self]() { return sharedPlaybackRealtimeToken(self, std::nullopt); };
    options.timeoutMs = 10'000;
    options.minReconnectDelayMs = 500;
    options.maxReconnectDelayMs = 20'000;
    options.maxServerPingDelayMs = 10'000;
    // A supplied factory takes the place of the standard link. Either way the result is held as a
    // raw pointer, and disposeTransport is what ends its life.
    if (m_deps.realtimeLink) {
        m_session.transport.client = m_deps.realtimeLink(std::move(options)).release();
    } else {
        m_session.transport.client =
            new SharedPlaybackRealtimeClientLink(std::move(options), m_scheduler, *m_deps.random);
    }
    SharedPlaybackRealtimeLink *const client = m_session.transport.client;

    QObject::connect(client, &SharedPlaybackRealtimeLink::connecting, this,
                     [this, attempt, context, readiness](quint32 code, const QString &reason) {
                         if (isCurrent(attempt, context)) {
                             linkRetrying(*readiness, QStringLiteral("transport_connecting"), code,
                                          reason, QStringLiteral("session=") + context->sessionId);
                         }
                     });
    // Completes just the first of the three completions and shows no status: the session is not
    // usable before the subscription and its snapshot have followed.
    QObject::connect(client, &SharedPlaybackRealtimeLink::connected, this,
                     [this, attempt, context, readiness](const rt::RealtimeConnectedEvent &) {
                         if (!isCurrent(attempt, context)) {
                             return;
                         }
                         readiness->lastEvent = QStringLiteral("transport_connected");
                         m_logger.d(
                             QStringLiteral("Shared playback transport connected: session=") +
                                 context->sessionId,
                             detail::coordinatorTag());
                         readiness->connected.complete(true);
                     });
    QObject::connect(client, &SharedPlaybackRealtimeLink::disconnected, this,
                     linkEndSlot(attempt, context, readiness, QStringLiteral("transport"),
                                 QStringLiteral("transport_disconnected"),
                                 QStringLiteral("Shared playback transport disconnected: ")));
    QObject::connect(client, &SharedPlaybackRealtimeLink::errorOccurred, this,
                     linkErrorSlot(attempt, context, readiness, QStringLiteral("transport")));
}

// Sets up the channel subscription on the same link object that carries the transport, so both
// groups of signals come from one sender. The client must exist, which is why createClient runs
// first.
void SharedPlaybackCoordinator::subscribe(quint64 attempt, const ShareSessionContextPtr &context,
                                          const std::shared_ptr<Readiness> &readiness) {
    if (m_session.transport.client == nullptr) {
        throw SharedPlaybackStateError("Missing Centrifugo client");
    }
    rt::RealtimeSubscriptionOptions options;
    // The token that came with the context serves the first subscription; later ones come from
    // getToken.
    options.token = context->subscriptionToken;
    // A refresh asks the backend for a new token for the channel: handing
    // back the one that just expired would only fail again.
    QPointer<SharedPlaybackCoordinator> self(this);
    const QString channel = context->channel;
    options.getToken = [self, channel]() { return sharedPlaybackRealtimeToken(self, channel); };
    // With these two options the server can replay what was published during a short break.
    // onSubscribed reads the stream position and the recovered flag to see whether that worked or
    // a new snapshot is needed.
    options.positioned = true;
    options.recoverable = true;
    options.joinLeave = false;
    options.minResubscribeDelayMs = 500;
    options.maxResubscribeDelayMs = 20'000;
    SharedPlaybackRealtimeLink *const subscription = m_session.transport.client;

    QObject::connect(subscription, &SharedPlaybackRealtimeLink::subscribing, this,
                     [this, attempt, context, readiness](quint32 code, const QString &reason) {
                         if (isCurrent(attempt, context)) {
                             linkRetrying(*readiness, QStringLiteral("subscription_subscribing"),
                                          code, reason,
                                          QStringLiteral("channel=") + context->channel);
                         }
                     });
    QObject::connect(subscription, &SharedPlaybackRealtimeLink::unsubscribed, this,
                     linkEndSlot(attempt, context, readiness, QStringLiteral("subscription"),
                                 QStringLiteral("subscription_unsubscribed"),
                                 QStringLiteral("Shared playback subscription ended: ")));
    QObject::connect(subscription, &SharedPlaybackRealtimeLink::subscriptionErrorOccurred, this,
                     linkErrorSlot(attempt, context, readiness, QStringLiteral("subscription")));
    // No check of the attempt here, as onPublication makes it itself after it has looked at the
    // sender and the content.
    QObject::connect(subscription, &SharedPlaybackRealtimeLink::publication, this,
                     [this, attempt, context](const rt::RealtimePublicationEvent &event) {
                         onPublication(attempt, context, event);
                     });
    QObject::connect(subscription, &SharedPlaybackRealtimeLink::subscribed, this,
                     [this, attempt, context, readiness](const rt::RealtimeSubscribedEvent &event) {
                         if (!isCurrent(attempt, context)) {
                             return;
                         }
                         // The slot cannot wait for the snapshot, so the coroutine is started on
                         // its own. It takes its arguments by value and does not depend on the
                         // slot's event staying alive.
                         utils::spawn(onSubscribed(attempt, context, readiness, event));
                     });
    subscription->subscribe(channel, std::move(options));
}

// The link tries again (`what`: "transport_connecting",
// "subscription_subscribing"): unsubscribed meanwhile, and recovering when
// it follows a failure (a code other than 0).
void SharedPlaybackCoordinator::linkRetrying(Readiness &readiness, const QString &what,
                                             quint32 code, const QString &reason,
                                             const QString &where) {
    readiness.lastEvent =
        what + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ") + reason;
    m_logger.d(QStringLiteral("Shared playback ") + readiness.lastEvent + QStringLiteral(": ") +
                   where,
               detail::coordinatorTag());
    m_session.transport.subscribed = false;
    if (code != 0) {
        // onSubscribed reads this mark to know that a recovering status has to be replaced once
        // the link is back.
        m_session.transport.interrupted = true;
        emitState(SharedPlaybackUiStatus::recovering, readiness.lastEvent);
    }
}

// The slot of the link's end: the connect waiting on it fails at `stage`
// with `message` and the link's code and reason, unless the link already
// failed at `failedStage` ("transport", "subscription").
std::function<void(quint32, const QString &)>
SharedPlaybackCoordinator::linkEndSlot(quint64 attempt, ShareSessionContextPtr context,
                                       std::shared_ptr<Readiness> readiness, QString failedStage,
                                       QString stage, QString message) {
    return [this, attempt, context, readiness, failedStage, stage, message](quint32 code,
                                                                            const QString &reason) {
        if (!isCurrent(attempt, context)) {
            return;
        }
        // Both marks are set even when the failure itself is not reported again, because the next
        // subscription has to be treated as a recovery.
        m_session.transport.subscribed = false;
        m_session.transport.interrupted = true;
        // A link that reports an error often ends right after it. The error was shown and the
        // readiness failed with it then, so the end adds nothing and the more telling first
        // message stays.
        if (alreadyFailedAt(failedStage)) {
            return;
        }
        const auto error = std::make_exception_ptr(SharedPlaybackStateError(
            (message + QString::number(code) + QStringLiteral(": ") + reason).toStdString()));
        // Reported before the readiness fails. In the other order the released connect could
        // report the failure first, under its own stage name instead of this one.
        syncFailed(stage, error, context);
        readiness->fail(error);
    };
}

// The slot of the link's errors (`stage`: "transport", "subscription"): the
// connect waiting on it fails at that stage.
std::function<void(const rt::RealtimeError &)>
SharedPlaybackCoordinator::linkErrorSlot(quint64 attempt, ShareSessionContextPtr context,
                                         std::shared_ptr<Readiness> readiness, QString stage) {
    return [this, attempt, context, readiness, stage](const rt::RealtimeError &failure) {
        if (!isCurrent(attempt, context)) {
            return;
        }
        m_session.transport.subscribed = false;
        m_session.transport.interrupted = true;
        const QString text = failure.type + QLatin1Char(' ') + QString::number(failure.code) +
                             QStringLiteral(": ") + failure.message;
        // syncFailed logs the session but not the channel, so a subscription failure gets an extra
        // line with it.
        if (stage == u"subscription") {
            m_logger.e(QStringLiteral("Shared playback subscription failed: channel=") +
                           context->channel + QStringLiteral(", error=") + text,
                       utils::LogError(text), detail::coordinatorTag());
        }
        // Each link error makes a new exception, so two errors in a row are both reported, while
        // connect's catch of this one is recognised as a repeat.
        const auto error = std::make_exception_ptr(std::runtime_error(text.toStdString()));
        syncFailed(stage, error, context);
        readiness->fail(error);
    };
}

// Runs after each subscription, the first as well as later ones, and decides whether the held
// state can go on. It fetches a snapshot when none is applied or when events were lost, then
// replays what was buffered during the fetch. If the server replayed the missed events itself, the
// held snapshot stays and just the status is renewed.
QCoro::Task<void> SharedPlaybackCoordinator::onSubscribed(quint64 attempt,
                                                          ShareSessionContextPtr context,
                                                          std::shared_ptr<Readiness> readiness,
                                                          rt::RealtimeSubscribedEvent event) {
    QPointer<SharedPlaybackCoordinator> self(this);
    readiness->lastEvent = QStringLiteral("subscribed");
    // A subscription needs a connected transport, so this is completed here as well, in case the
    // connected signal has not come first.
    readiness->connected.complete(true);
    readiness->subscribed.complete(true);
    // Has to be read before the mark is cleared two lines below.
    const bool recovering = m_session.transport.interrupted || event.wasRecovering;
    m_session.transport.subscribed = true;
    m_session.transport.interrupted = false;
    m_logger.i(QStringLiteral("Shared playback subscribed: channel=") + context->channel +
                   QStringLiteral(", recovered=") +
                   (event.recovered ? QStringLiteral("true") : QStringLiteral("false")) +
                   QStringLiteral(", wasRecovering=") +
                   (event.wasRecovering ? QStringLiteral("true") : QStringLiteral("false")),
               detail::coordinatorTag());
    std::optional<QString> epoch;
    if (event.streamPosition && !event.streamPosition->epoch.isEmpty()) {
        epoch = event.streamPosition->epoch;
    }
    // Another epoch means that the server's stream was started anew, so the old position says
    // nothing about what was missed. If either epoch is unknown this test finds no gap.
    bool gap =
        m_session.transport.streamEpoch && epoch && *m_session.transport.streamEpoch != *epoch;
    if (epoch) {
        m_session.transport.streamEpoch = epoch;
    }
    // Also true when an earlier snapshot fetch failed or is still running, so a new subscription
    // then fetches again.
    const bool initial = !m_session.transport.snapshotApplied;
    // The link tried to resume from its last position and the server could not supply all events
    // since then.
    gap = gap || (event.wasRecovering && !event.recovered);
    try {
        if (gap) {
            emitState(SharedPlaybackUiStatus::recovering);
        }
        if (initial || gap) {
            // Publications that arrive during the fetch go to the buffer again instead of being
            // applied to the outdated snapshot.
            m_session.transport.snapshotApplied = false;
            co_await m_snapshots.fetch(this, attempt, false,
                                       initial ? QStringLiteral("initial snapshot")
                                               : QStringLiteral("recovery snapshot"));
            if (!self || !isCurrent(attempt, context)) {
                // The readiness is held by this coroutine and can be completed without the
                // coordinator, so a connect still waiting on it is let go.
                readiness->supersede();
                co_return;
            }
            int drained = 0;
            // Handling an event can wait, and publications arriving meanwhile are buffered too, as
            // snapshotApplied is still false. The loop therefore repeats until a pass leaves the
            // buffer empty.
            while (!m_session.transport.bufferedEvents.empty()) {
                std::vector<SharedPlaybackRealtimeEvent> pass =
                    std::move(m_session.transport.bufferedEvents);
                // A moved-from vector has no promised content, so it is emptied before new events
                // are added to it.
                m_session.transport.bufferedEvents.clear();
                // Events are replayed by revision, and those with the same revision keep their
                // order of arrival: 12, 11, 12 becomes 11, 12, 12. Events the snapshot already
                // covers are left to the stale check in handleRealtimeEvent.
                std::stable_sort(
                    pass.begin(), pass.end(),
                    [](const SharedPlaybackRealtimeEvent &a, const SharedPlaybackRealtimeEvent &b) {
                        return a.revision < b.revision;
                    });
                for (SharedPlaybackRealtimeEvent &buffered : pass) {
                    ++drained;
                    // Waiting for each event keeps the order and lets the replay stop as soon as
                    // one of them ends the session.
                    co_await enqueueRealtimeEvent(std::move(buffered), attempt);
                    if (!self || !isCurrent(attempt, context)) {
                        readiness->supersede();
                        co_return;
                    }
                }
            }
            // Nothing is awaited between the last test of the buffer and this line, so no event
            // can slip into the buffer and stay there unhandled.
            m_session.transport.snapshotApplied = true;
            m_logger.i(QStringLiteral("Shared playback recovery snapshot ready: session=") +
                           context->sessionId + QStringLiteral(", initial=") +
                           (initial ? QStringLiteral("true") : QStringLiteral("false")) +
                           QStringLiteral(", gap=") +
                           (gap ? QStringLiteral("true") : QStringLiteral("false")) +
                           QStringLiteral(", generation=") +
                           QString::number(m_snapshots.generationOr(m_session.context())) +
                           QStringLiteral(", revision=") + m_snapshots.revisionText() +
                           QStringLiteral(", bufferedEvents=") + QString::number(drained),
                       detail::coordinatorTag());
        } else if (recovering && !m_commands.pending()) {
            // No snapshot was fetched here, so nothing else would replace the recovering status
            // shown during the break. With a command pending the status is left alone.
            emitSnapshotReadiness(m_snapshots.current());
        }
        readiness->snapshotReady.complete(true);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || !isCurrent(attempt, context)) {
            readiness->supersede();
            co_return;
        }
        // The stage is the same for a recovery snapshot. snapshotApplied was not set again, so
        // events are still buffered and the next subscription fetches anew.
        syncFailed(QStringLiteral("initial_snapshot"), error, context);
        readiness->fail(error);
    }
}

void SharedPlaybackCoordinator::onPublication(quint64 attempt,
                                              const ShareSessionContextPtr &context,
                                              const rt::RealtimePublicationEvent &publication) {
    // Only the server publishes session changes: a message another client
    // published on the channel, or one of another channel, is not the
    // session's word.
    if (publication.channel != context->channel || !publication.client.isEmpty()) {
        m_logger.w(
            QStringLiteral("Shared playback realtime message refused: channel=") +
                publication.channel + QStringLiteral(", fromClient=") +
                (publication.client.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")),
            detail::coordinatorTag());
        return;
    }
    QString why;
    std::optional<SharedPlaybackRealtimeEvent> event =
        SharedPlaybackRealtimeEvent::tryDecode(publication.data, &why);
    // A message that cannot be decoded is logged and skipped; it does not count as a failure of
    // the session.
    if (!event) {
        m_logger.w(QStringLiteral("Shared playback realtime message dropped: session=") +
                       context->sessionId + QStringLiteral(", reason=") + why,
                   detail::coordinatorTag());
        return;
    }
    if (!isCurrent(attempt, context) || event->sessionId != context->sessionId) {
        return;
    }
    m_logger.d(QStringLiteral("Shared playback realtime received: type=") + event->type +
                   QStringLiteral(", session=") + event->sessionId +
                   QStringLiteral(", generation=") + QString::number(event->generation) +
                   QStringLiteral(", revision=") + QString::number(event->revision) +
                   QStringLiteral(", snapshotApplied=") +
                   (m_session.transport.snapshotApplied ? QStringLiteral("true")
                                                        : QStringLiteral("false")) +
                   QStringLiteral(", buffered=") +
                   QString::number(m_session.transport.bufferedEvents.size()),
               detail::coordinatorTag());
    // Once a snapshot is applied, events go straight to the queue. Before that there is no base to
    // apply them to, so they wait for onSubscribed to replay them.
    if (m_session.transport.snapshotApplied) {
        utils::spawn(enqueueRealtimeEvent(std::move(*event), attempt));
    } else {
        m_session.transport.bufferedEvents.push_back(std::move(*event));
    }
}

// Appends an event and ends when it has been handled or its handling has failed. Code that runs
// inside runRealtimeChain must not await this: the new event would stand behind the one being
// handled, and both would wait forever.
QCoro::Task<void> SharedPlaybackCoordinator::enqueueRealtimeEvent(SharedPlaybackRealtimeEvent event,
                                                                  quint64 attempt) {
    auto queued = std::make_shared<QueuedEvent>();
    queued->event = std::move(event);
    queued->attempt = attempt;
    m_realtimeQueue.push_back(queued);
    // The event is queued before this test, so either a running chain picks it up or a new one
    // finds it. QCoro tasks start at once, so the flag is set before another event can ask.
    if (!m_realtimeChainRunning) {
        utils::spawn(runRealtimeChain());
    }
    const utils::SharedCompletion<bool> done = queued->done;
    co_await done.waitAsync();
}

// Handles queued events strictly one after another, even when a handler waits for the network. Two
// handlers never overlap, which keeps snapshots and commands in order. The chain ends when the
// queue is empty, and enqueueRealtimeEvent starts the next.
QCoro::Task<void> SharedPlaybackCoordinator::runRealtimeChain() {
    QPointer<SharedPlaybackCoordinator> self(this);
    m_realtimeChainRunning = true;
    while (self && !m_realtimeQueue.empty()) {
        const std::shared_ptr<QueuedEvent> queued = m_realtimeQueue.front();
        m_realtimeQueue.pop_front();
        try {
            co_await handleRealtimeEvent(queued->event, queued->attempt);
        } catch (...) {
            // An error is shown if the event's attempt is still current. In either case the chain
            // goes on with the next event.
            if (self && m_session.context() && queued->attempt == m_session.attempt()) {
                syncFailed(QStringLiteral("realtime_reducer"), std::current_exception(),
                           m_session.context());
            }
        }
        // Completed after a failure too, or the replay in onSubscribed would wait forever for this
        // event.
        queued->done.complete(true);
    }
    if (self) {
        m_realtimeChainRunning = false;
    }
}

// Filters an event and passes it on by its type. The order of the checks matters: first the
// attempt, then the generation against the context, then volume changes, and last the comparison
// with the held snapshot. Example with a host at generation 5: an event of 4 is ignored, one of 5
// goes on, and one of 6 means that another host took over. A client that is not the host lets 6
// pass.
QCoro::Task<void> SharedPlaybackCoordinator::handleRealtimeEvent(SharedPlaybackRealtimeEvent event,
                                                                 quint64 attempt) {
    // The event may have waited in the queue while another connect began or the session ended.
    if (!m_session.context() || attempt != m_session.attempt()) {
        co_return;
    }
    const ShareSessionContextPtr context = m_session.context();
    if (event.generation < context->generation) {
        m_logger.w(QStringLiteral("Shared playback stale realtime event ignored: "
                                  "reason=context_generation, type=") +
                       event.type + QStringLiteral(", session=") + event.sessionId +
                       QStringLiteral(", eventGeneration=") + QString::number(event.generation) +
                       QStringLiteral(", eventRevision=") + QString::number(event.revision) +
                       QStringLiteral(", contextGeneration=") +
                       QString::number(context->generation),
                   detail::coordinatorTag());
        co_return;
    }
    if (context->capabilities.isHost && event.generation > context->generation) {
        // While this context is being resumed as host, a higher generation is not taken as a
        // replacement. The event is dropped, not kept for later.
        if (m_host.isResuming(context.get())) {
            m_logger.i(QStringLiteral("Shared playback newer generation deferred during owner "
                                      "resume: session=") +
                           context->sessionId + QStringLiteral(", connection=") +
                           context->connectionId + QStringLiteral(", oldGeneration=") +
                           QString::number(context->generation) +
                           QStringLiteral(", newGeneration=") + QString::number(event.generation) +
                           QStringLiteral(", source=realtime:") + event.type,
                       detail::coordinatorTag());
            co_return;
        }
        co_await invalidateReplacedHost(context, event.generation,
                                        QStringLiteral("realtime:") + event.type);
        co_return;
    }
    // Volume changes leave before the snapshot comparison, so they are passed on even when their
    // revision is behind the held snapshot.
    if (event.type == u"hostVolumeChanged") {
        if (event.payload.is_object()) {
            emit volumeEvents(event.payload);
        }
        co_return;
    }
    if (m_snapshots.current() && event.isStaleAgainst(*m_snapshots.current())) {
        m_logger.w(QStringLiteral("Shared playback stale realtime event ignored: type=") +
                       event.type + QStringLiteral(", session=") + event.sessionId +
                       QStringLiteral(", eventGeneration=") + QString::number(event.generation) +
                       QStringLiteral(", eventRevision=") + QString::number(event.revision) +
                       QStringLiteral(", currentGeneration=") +
                       QString::number(m_snapshots.current()->generation) +
                       QStringLiteral(", currentRevision=") +
                       QString::number(m_snapshots.current()->revision),
                   detail::coordinatorTag());
        co_return;
    }
    if (event.type == u"snapshotCommitted") {
        co_await m_snapshots.receiveCommitted(this, event, attempt);
    } else if (event.type == u"commandRequested") {
        m_commands.receiveRequested(*this, event);
    } else if (event.type == u"commandStatus") {
        co_await m_commands.receiveStatus(this, event, attempt);
    } else if (event.type == u"sessionStatus") {
        co_await handleSessionStatus(event, attempt);
    }
}

// Applies a status message: first the snapshot it may carry, then the status shown to listeners,
// so that both fit together. A payload that is not an object is ignored.
QCoro::Task<void>
SharedPlaybackCoordinator::handleSessionStatus(const SharedPlaybackRealtimeEvent &event,
                                               quint64 attempt) {
    if (!event.payload.is_object()) {
        co_return;
    }
    const ShareSessionContextPtr context = m_session.context();
    // Read before the enclosed snapshot is applied, since that may raise the held generation. The
    // active case below needs the value from before.
    const qint64 currentGeneration = m_snapshots.generationOr(m_session.context());
    // waitingForHost is the fallback, so an unclear status does not show the session as active or
    // close it.
    const SharedPlaybackSessionStatus status = sharedEnumByName(
        event.payload.value("status", Json()), SharedPlaybackSessionStatus::waitingForHost);
    m_logger.i(QStringLiteral("Shared playback session status received: session=") + sessionText() +
                   QStringLiteral(", status=") + valueName(status) +
                   QStringLiteral(", eventGeneration=") + QString::number(event.generation) +
                   QStringLiteral(", eventRevision=") + QString::number(event.revision) +
                   QStringLiteral(", currentGeneration=") + QString::number(currentGeneration) +
                   QStringLiteral(", currentRevision=") + m_snapshots.revisionText(),
               detail::coordinatorTag());
    // Has three states: required, not required and not told. A member that is no boolean counts as
    // not told; emitSnapshotReadiness then decides by the snapshot itself.
    std::optional<bool> requiresObservation;
    const auto requiresMember = event.payload.find("requiresHostObservation");
    if (requiresMember != event.payload.end() && requiresMember->is_boolean()) {
        requiresObservation = requiresMember->get<bool>();
    }
    const auto snapshotMember = event.payload.find("snapshot");
    if (snapshotMember != event.payload.end() && snapshotMember->is_object()) {
        m_snapshots.apply(*this, PlaybackSnapshot::fromJson(*snapshotMember), attempt,
                          requiresObservation.value_or(false));
    }
    switch (status) {
    case SharedPlaybackSessionStatus::waitingForHost:
        emitState(SharedPlaybackUiStatus::hostUnavailable,
                  QStringLiteral("session_status: waitingForHost generation=") +
                      QString::number(event.generation) + QStringLiteral(" revision=") +
                      QString::number(event.revision));
        break;
    case SharedPlaybackSessionStatus::active:
        emitSnapshotReadiness(m_snapshots.current(), std::nullopt, requiresObservation);
        // A command is still pending from an older generation, for example 3 held and 4 announced.
        // A fresh snapshot is fetched to settle it. The attempt is checked because the status
        // signal just sent may have led a listener to end the session.
        if (event.generation > currentGeneration && m_commands.pending() &&
            isCurrent(attempt, context)) {
            emitState(SharedPlaybackUiStatus::recovering,
                      QStringLiteral("generation_command_recovery"));
            co_await m_snapshots.fetch(this, attempt, false, QStringLiteral("snapshot"));
        }
        break;
    case SharedPlaybackSessionStatus::closed:
        co_await closeSession(context);
        break;
    }
}

// Drops the session on this side without a word to the backend. It acts only while `context` is
// the one held, so a late call for an earlier session cannot end the present one.
QCoro::Task<void>
SharedPlaybackCoordinator::invalidateLocalSession(ShareSessionContextPtr context) {
    if (!context || m_session.context() != context) {
        co_return;
    }
    m_session.leave();
    m_snapshots.leave();
    m_commands.clear();
    m_host.forgetInflightObservation();
    emitState(SharedPlaybackUiStatus::idle);
    // A failing cleanup is logged and not thrown, so that leave still sends its request to the
    // backend and closeSession still ends normally.
    try {
        disposeTransport();
    } catch (...) {
        m_logger.e(QStringLiteral("Shared playback transport cleanup failed during local "
                                  "invalidation: session=") +
                       context->sessionId + QStringLiteral(", connection=") +
                       context->connectionId + QStringLiteral(", error=") +
                       detail::coordinatorErrorText(std::current_exception()),
                   utils::LogError(std::current_exception()), detail::coordinatorTag());
    }
}

// Called when a higher generation shows that another host has taken over. This side closes its
// session locally and sends neither leave nor close. If the context was replaced meanwhile,
// nothing happens.
QCoro::Task<void> SharedPlaybackCoordinator::invalidateReplacedHost(ShareSessionContextPtr context,
                                                                    qint64 newGeneration,
                                                                    QString source) {
    if (!context || m_session.context() != context ||
        m_session.context()->generation != context->generation) {
        co_return;
    }
    m_logger.w(QStringLiteral("Shared playback host fenced by newer generation: session=") +
                   context->sessionId + QStringLiteral(", connection=") + context->connectionId +
                   QStringLiteral(", oldGeneration=") + QString::number(context->generation) +
                   QStringLiteral(", newGeneration=") + QString::number(newGeneration) +
                   QStringLiteral(", source=") + source,
               detail::coordinatorTag());
    co_await closeSession(context);
}

// Passes on the outcome of a presence request. Without an answer the event still goes out with the
// connection id, but `answered` and the other values stay at their defaults, so receivers must
// look at `answered` first.
void SharedPlaybackCoordinator::publishPresence(
    const ShareSessionContext &context,
    const std::optional<api::models::ShareSessionPresenceDto> &presence) {
    SharedPresenceEvent event;
    event.connectionId = context.connectionId;
    if (presence) {
        event.answered = true;
        event.hostOnline = presence->hostOnline;
        event.requiresHostObservation = presence->requiresHostObservation;
        event.visibility = presence->visibility;
        event.remoteControllers = presence->remoteControllers;
        event.listeningControllers = presence->listeningControllers;
        event.listeners = presence->listeners;
        event.connectedClients = presence->connectedClients;
    }
    emit presenceEvents(event);
}

// The signal comes first, while the session is still held. If a listener leaves or connects
// elsewhere in response, the call below finds another context and does nothing.
QCoro::Task<void> SharedPlaybackCoordinator::closeSession(ShareSessionContextPtr context) {
    emit closedSessions(context);
    co_await invalidateLocalSession(context);
}

// Like the forwarding methods below, this is no coroutine itself: it hands back the task of the
// member that does the work, and the caller waits on that directly.
QCoro::Task<void> SharedPlaybackCoordinator::resumeHost() {
    return m_host.resume(this);
}

QCoro::Task<void>
SharedPlaybackCoordinator::commitNativeObservation(std::optional<NativeApplyAck> ack,
                                                   PlaybackSnapshot observed) {
    return m_host.commitObservation(this, std::move(ack), std::move(observed));
}

QCoro::Task<void> SharedPlaybackCoordinator::refreshSnapshot(bool forceQueue) {
    return m_snapshots.refresh(this, forceQueue);
}

QCoro::Task<void> SharedPlaybackCoordinator::rejectHostCommand(PendingPlaybackCommand command,
                                                               QString errorCode) {
    return m_commands.reject(this, std::move(command), std::move(errorCode));
}

QCoro::Task<void> SharedPlaybackCoordinator::submitCommand(SharedPlaybackCommandType type,
                                                           SubmitOptions options) {
    return m_commands.submit(this, type, std::move(options));
}

// Takes down what belongs to the current transport. The caller must have moved the attempt on or
// left the session before, because waiting coroutines are released here. Events still in the
// realtime queue are not removed; handleRealtimeEvent drops them by their attempt.
void SharedPlaybackCoordinator::disposeTransport() {
    m_host.stop();
    m_session.stopHeartbeats();
    m_session.forgetSyncFailure();
    m_snapshots.abortFetches(*this, QStringLiteral("transport disposed"));
    m_session.transport.snapshotApplied = false;
    m_session.transport.subscribed = false;
    m_session.transport.interrupted = false;
    m_session.transport.streamEpoch.reset();
    m_session.transport.bufferedEvents.clear();
    if (m_readiness) {
        // Lets a connect that still waits come to its end instead of hanging until its time limit.
        m_readiness->supersede();
        m_readiness.reset();
    }
    SharedPlaybackRealtimeLink *const client = m_session.transport.client;
    // Cleared before the link is shut down, so code that runs during the shutdown finds no client
    // and cannot dispose of it twice.
    m_session.transport.client = nullptr;
    if (client != nullptr) {
        // The slots are cut off first, or the deliberate unsubscribe and disconnect would come
        // back as link failures.
        QObject::disconnect(client, nullptr, this, nullptr);
        client->unsubscribe();
        client->disconnectFromServer();
        // Deleted later, not at once, since this can run inside a slot called by that very link.
        client->deleteLater();
    }
}

} // namespace lirva::app::shared_playback
