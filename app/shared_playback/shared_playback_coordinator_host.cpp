// The host's duties: committing what its player does (with the queue as a
// change set where that is cheaper), reporting commands it could not carry
// out, recovering a command the backend holds for it; and every
// participant's presence heartbeat, the host's lease and the owner's resume.
#include "api/models/share_session_presence_dto.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <limits>

namespace lirva::app::shared_playback {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

// --- host observations ---

QCoro::Task<void>
SharedPlaybackCoordinator::commitNativeObservation(std::optional<NativeApplyAck> ack,
                                                   PlaybackSnapshot observed) {
    // Returned rather than awaited: this function is not a coroutine itself, so the caller awaits
    // the inner task directly and no extra frame sits between them.
    return m_host.commitObservation(this, std::move(ack), std::move(observed));
}

// Expresses the step from the base queue to the observed one as queue operations. A result of
// nullopt means there is no change set to use, either because one of the conditions below rules it
// out or because the planner found none.
std::optional<SharedQueuePlan>
SharedPlaybackCoordinator::planHostQueueOps(const PlaybackSnapshot &base,
                                            const PlaybackSnapshot &observed) {
    // True while the pending command is one that exchanges or reorders the queue as a whole. The
    // command's type is optional, so its presence is tested before it is read; a pending command
    // without a type does not count as replacing.
    const bool replacing =
        m_commands.pending() && m_commands.pending()->command.type &&
        (*m_commands.pending()->command.type == SharedPlaybackCommandType::replaceQueue ||
         *m_commands.pending()->command.type == SharedPlaybackCommandType::setShuffle);
    // Operations refer to positions in the base queue, so both queues must be present and the base
    // must be whole, not a window of it. A queue operations version of 0 or less turns change sets
    // off, and a shuffle flag that differs between the two snapshots rules them out as well.
    if (m_snapshots.queueOpsVersion() <= 0 || !base.queue || !observed.queue ||
        !base.hasCompleteQueue() || replacing || observed.shuffle != base.shuffle) {
        return std::nullopt;
    }
    // The planner may decline too; the log then shows "null" for both the operations and the
    // inserted items, and the caller receives the same nullopt as above.
    std::optional<SharedQueuePlan> plan =
        planSharedQueueOps(*base.queue, base.queueRevision, *observed.queue);
    m_logger.i(QStringLiteral("Shared playback host queue change planned: session=") +
                   base.sessionId + QStringLiteral(", baseQueueRevision=") +
                   QString::number(base.queueRevision) + QStringLiteral(", baseCount=") +
                   QString::number(base.queue->size()) + QStringLiteral(", count=") +
                   QString::number(observed.queue->size()) + QStringLiteral(", ops=") +
                   (plan ? QString::number(plan->ops.ops.size()) : QStringLiteral("null")) +
                   QStringLiteral(", inserted=") +
                   (plan ? QString::number(plan->ops.insertedCount()) : QStringLiteral("null")),
               coordinatorTag());
    return plan;
}

// Arms a single delayed request for a new host observation. The failed observation itself is not
// kept: when the timer fires, a signal asks for a fresh one, so what gets committed next reflects
// the player at that moment.
void SharedPlaybackCoordinator::scheduleHostObservationRetry(const ShareSessionContextPtr &context,
                                                             quint64 attempt,
                                                             const QString &reason) {
    // Stopping first leaves one retry armed at a time, and a second failure restarts the wait
    // instead of adding another timer.
    m_host.stopObservationRetry();
    emitState(SharedPlaybackUiStatus::recovering,
              QStringLiteral("host_observation_retry:") + reason);
    m_host.armObservationRetry(kRetryMs, this, [this, context, attempt, reason]() {
        // The session can be left or reconnected during the wait. The callback holds the context
        // and attempt it was armed for, and does nothing once they are no longer the current ones.
        if (!isCurrent(attempt, context)) {
            return;
        }
        m_logger.w(QStringLiteral("Shared playback host observation retry requested: session=") +
                       context->sessionId + QStringLiteral(", generation=") +
                       QString::number(context->generation) + QStringLiteral(", reason=") + reason,
                   coordinatorTag());
        emit observationRequests();
    });
}

// One pass of the wait for a command that the backend still holds for this host. It fetches a
// snapshot and then either ends the recovery or arms a timer that runs another pass, so the loop
// lives in the timer and not in this coroutine.
QCoro::Task<void> SharedPlaybackCoordinator::recoverHostCommand(ShareSessionContextPtr context,
                                                                quint64 attempt) {
    // The coordinator may be destroyed while the fetch is awaited. The guarded pointer turns null
    // then, and it is tested before any member is touched again.
    QPointer<SharedPlaybackCoordinator> self(this);
    if (!isCurrent(attempt, context) || !m_host.isAwaitingCommand()) {
        co_return;
    }
    emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("awaiting_host_command"));
    // This default stays in force when the fetch fails, so a failed pass is simply repeated after
    // the normal retry delay.
    qint64 wait = kRetryMs;
    std::exception_ptr failure;
    ShareSnapshotResponse response;
    try {
        response = co_await m_snapshots.fetch(this, attempt, false, QStringLiteral("snapshot"));
    } catch (...) {
        failure = std::current_exception();
    }
    // All three conditions are tested again because each can change during the fetch. A failure
    // that belongs to an outdated pass is dropped here without a log entry.
    if (!self || !isCurrent(attempt, context) || !m_host.isAwaitingCommand()) {
        co_return;
    }
    if (failure) {
        m_logger.w(QStringLiteral("Shared playback host command recovery failed: session=") +
                       context->sessionId + QStringLiteral(", error=") +
                       detail::coordinatorErrorText(failure),
                   coordinatorTag());
    } else {
        // A session that is not active any more has no command to wait for, so the recovery ends
        // without asking for an observation.
        if (response.status != SharedPlaybackSessionStatus::active) {
            clearHostCommandRecovery();
            co_return;
        }
        // The ledger now has a pending command of its own, so there is nothing left to recover.
        // The status is derived again from the current snapshot, which replaces the recovering
        // state emitted above.
        if (m_commands.pending()) {
            clearHostCommandRecovery();
            emitSnapshotReadiness(m_snapshots.current());
            co_return;
        }
        // Points into the response's own list, which stays in this coroutine's frame until the
        // wait has been computed. The first pending entry is taken and later ones are not looked
        // at.
        const ShareCommandStatus *pending = nullptr;
        for (const ShareCommandStatus &status : response.commands) {
            if (status.status == SharedPlaybackCommandStatus::pending) {
                pending = &status;
                break;
            }
        }
        // The backend holds nothing for the host any longer, so the host may report what its
        // player does again.
        if (pending == nullptr) {
            clearHostCommandRecovery();
            emit observationRequests();
            co_return;
        }
        // The expiry is compared with the estimated server time, not the local clock. With 5000 ms
        // left, the next pass runs after 5000 ms plus the grace, when the command should have
        // expired; with -200 ms left the delay is below 1, so the normal retry delay is used
        // instead of a timer in the past.
        const qint64 delay = pending->expiresAtUtc.toMSecsSinceEpoch() - serverNowMs();
        wait = delay < 1 ? kRetryMs : delay + kExpiryGraceMs;
    }
    // The previous timer is stopped before the next is armed, so passes follow one another and do
    // not run on two timers.
    m_host.stopCommandRecovery();
    m_host.armCommandRecovery(wait, this, [this, context, attempt]() {
        utils::spawn(recoverHostCommand(context, attempt));
    });
}

void SharedPlaybackCoordinator::clearHostCommandRecovery() {
    m_host.endCommandRecovery();
}

// --- presence heartbeat ---

void SharedPlaybackCoordinator::startPresenceHeartbeat(const ShareSessionContextPtr &context,
                                                       quint64 attempt) {
    // Ends the timer of an earlier session or attempt before a new series starts.
    m_session.presenceTimer().stop();
    // The flag belongs to this series alone. A beat from an earlier series that is still waiting
    // for its answer therefore cannot hold back the beats of the new one.
    auto busy = std::make_shared<bool>(false);
    // The first beat goes out at once, so presence is known without waiting for a full interval.
    utils::spawn(presenceBeat(context, attempt, busy));
    m_session.presenceTimer().startPeriodic(
        kPresenceIntervalMs, this,
        [this, context, attempt, busy]() { utils::spawn(presenceBeat(context, attempt, busy)); });
}

// Sends one heartbeat and acts on the answer: it publishes the presence, moves the status to or
// from host unavailable, and ends the local session when the backend says that access is gone.
QCoro::Task<void> SharedPlaybackCoordinator::presenceBeat(ShareSessionContextPtr context,
                                                          quint64 attempt,
                                                          std::shared_ptr<bool> busy) {
    QPointer<SharedPlaybackCoordinator> self(this);
    // A beat that comes due while the previous one is still running is dropped, not queued.
    if (!isCurrent(attempt, context) || *busy) {
        co_return;
    }
    *busy = true;
    // A copy of the shared pointer keeps the backend alive for the request even if the coordinator
    // is destroyed in the meantime.
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    // The request shares ownership of the place it writes to, so an answer that arrives after this
    // beat has given up still lands in valid memory.
    auto answer = std::make_shared<std::optional<api::models::ShareSessionPresenceDto>>();
    // The lambda captures nothing on purpose of lifetime: a coroutine's captures live in the
    // lambda object, whereas its parameters are copied into the coroutine frame and last as long
    // as the request does.
    const auto ask = [](std::shared_ptr<SharedPlaybackBackend> client, ShareSessionContextPtr of,
                        std::shared_ptr<std::optional<api::models::ShareSessionPresenceDto>> out)
        -> QCoro::Task<void> { *out = co_await client->heartbeat(std::move(of)); };
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and the revoked case below has to await the teardown.
    std::exception_ptr failure;
    try {
        // Without a limit, a request that got no answer would leave the busy flag set and silence
        // the rest of the series.
        co_await detail::sharedPlaybackWithin(&m_scheduler, kRequestLimitMs,
                                              QStringLiteral("Shared playback heartbeat timed out"),
                                              ask(api, context, answer));
        if (self && isCurrent(attempt, context)) {
            publishPresence(context, *answer);
            // Three cases are kept apart: online, offline and unknown. An unknown value equals
            // neither true nor false in the comparisons below, so it leaves the status as it is.
            const std::optional<bool> hostOnline =
                *answer ? (*answer)->hostOnline : std::optional<bool>();
            // The status is tested as well, so an absent host is announced once and not again with
            // each beat.
            if (hostOnline == false &&
                m_session.status() != SharedPlaybackUiStatus::hostUnavailable) {
                emitState(SharedPlaybackUiStatus::hostUnavailable,
                          QStringLiteral("presence: waitingForHost"));
            } else if (hostOnline == true &&
                       m_session.status() == SharedPlaybackUiStatus::hostUnavailable) {
                // A returning host does not make the session ready by itself; a fresh snapshot
                // decides the status. The busy flag stays set during this fetch, and if it fails
                // the exception is handled below like a failed heartbeat.
                co_await refreshSnapshot();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    *busy = false;
    // A successful beat ends here, and so does a failed one whose session or coordinator is no
    // longer there.
    if (!failure || !self || !isCurrent(attempt, context)) {
        co_return;
    }
    // Publishing without an answer tells the receivers that this beat brought no presence
    // information, so they need not go on relying on the last one.
    publishPresence(context, std::nullopt);
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    static const QStringList revoked{
        QStringLiteral("relationship_access_revoked"), QStringLiteral("connection_inactive"),
        QStringLiteral("connection_missing"), QStringLiteral("session_closed")};
    // These codes are final for this connection, so the session is ended instead of trying again.
    // The signal goes out first, while the context is still the current session, and the local
    // teardown follows.
    if (code && revoked.contains(*code)) {
        m_logger.w(QStringLiteral("Shared playback presence revoked: session=") +
                       context->sessionId + QStringLiteral(", connection=") +
                       context->connectionId + QStringLiteral(", code=") + *code,
                   coordinatorTag());
        emit closedSessions(context);
        co_await invalidateLocalSession(context);
        co_return;
    }
    // Any other failure is only logged. The status stays as it is and the periodic timer brings
    // the next attempt.
    m_logger.w(QStringLiteral("Shared playback presence heartbeat failed: session=") +
                   context->sessionId + QStringLiteral(", connection=") + context->connectionId +
                   QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
               coordinatorTag());
}

void SharedPlaybackCoordinator::startClockResync(const ShareSessionContextPtr &context,
                                                 quint64 attempt) {
    // Unlike the presence series, this one starts without an immediate run: the first new estimate
    // is made after one full interval.
    m_session.clockTimer().stop();
    auto busy = std::make_shared<bool>(false);
    m_session.clockTimer().startPeriodic(kClockResyncMs, this, [this, context, attempt, busy]() {
        utils::spawn(resyncClock(context, attempt, busy));
    });
}

// A failed estimate keeps the previous one (the clock sets nothing until all
// its samples succeeded) and changes no status: the session still works.
QCoro::Task<void> SharedPlaybackCoordinator::resyncClock(ShareSessionContextPtr context,
                                                         quint64 attempt,
                                                         std::shared_ptr<bool> busy) {
    QPointer<SharedPlaybackCoordinator> self(this);
    if (!isCurrent(attempt, context) || *busy) {
        co_return;
    }
    *busy = true;
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    // The source holds the backend itself and not the coordinator, so samples can still be taken
    // after the coordinator is gone.
    SharedPlaybackClock::SampleSource source = [api]() { return api->clock(); };
    // Estimated on a copy that the samples may outlive the coordinator with;
    // taken over only when it is still wanted.
    const auto estimate = std::make_shared<SharedPlaybackClock>(m_clock);
    const auto measure = [](std::shared_ptr<SharedPlaybackClock> clock,
                            SharedPlaybackClock::SampleSource samples) -> QCoro::Task<void> {
        co_await clock->synchronize(std::move(samples));
    };
    std::exception_ptr failure;
    try {
        co_await detail::sharedPlaybackWithin(
            &m_scheduler, kRequestLimitMs, QStringLiteral("Shared playback clock sync timed out"),
            measure(estimate, std::move(source)));
    } catch (...) {
        failure = std::current_exception();
    }
    *busy = false;
    // The session may have changed while the samples were taken; the estimate is then dropped and
    // the clock in use is left alone.
    if (!self || !isCurrent(attempt, context)) {
        co_return;
    }
    if (!failure) {
        // The estimate is taken over as a whole, so the offset and its uncertainty come from the
        // same round of samples.
        m_clock = *estimate;
    }
    if (failure) {
        m_logger.w(QStringLiteral("Shared playback clock resync failed: session=") +
                       context->sessionId + QStringLiteral(", error=") +
                       detail::coordinatorErrorText(failure),
                   coordinatorTag());
        co_return;
    }
    m_logger.d(QStringLiteral("Shared playback clock resynchronized: session=") +
                   context->sessionId + QStringLiteral(", offsetMs=") +
                   QString::number(m_clock.offsetMs()) + QStringLiteral(", uncertaintyMs=") +
                   QString::number(m_clock.uncertaintyMs()),
               coordinatorTag());
}

// Turns a heartbeat result into one event. Without a presence only the connection id is filled in,
// and receivers tell the two cases apart by the answered flag.
void SharedPlaybackCoordinator::publishPresence(
    const ShareSessionContextPtr &context,
    const std::optional<api::models::ShareSessionPresenceDto> &presence) {
    SharedPresenceEvent event;
    event.connectionId = context->connectionId;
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

// --- host lease ---

void SharedPlaybackCoordinator::startLeaseHeartbeat(const ShareSessionContextPtr &context,
                                                    quint64 attempt) {
    // Renewals are stopped before the role is checked, so a session in which this participant is
    // not the host, or has no lease, ends up with none running.
    m_host.stopRenewals();
    if (!context->capabilities.isHost || !context->hostLeaseId) {
        return;
    }
    // Shared by all renewals of this series: it holds the in-flight flag and the counter. A new
    // series gets its own, so a request left over from the old one does not block it.
    auto series = std::make_shared<HostLease::Series>();
    utils::spawn(renewLease(context, attempt, series, QStringLiteral("initial")));
    m_host.startRenewals(kLeaseIntervalMs, this, [this, context, attempt, series]() {
        utils::spawn(renewLease(context, attempt, series, QStringLiteral("periodic")));
    });
}

// Renews the host lease once and sorts the outcome into four: renewed, authority lost to another
// host, expired for certain, or uncertain. The trigger text serves only the log.
QCoro::Task<void> SharedPlaybackCoordinator::renewLease(ShareSessionContextPtr context,
                                                        quint64 attempt,
                                                        std::shared_ptr<HostLease::Series> series,
                                                        QString trigger) {
    QPointer<SharedPlaybackCoordinator> self(this);
    if (!isCurrent(attempt, context)) {
        co_return;
    }
    const QString head = QStringLiteral("session=") + context->sessionId +
                         QStringLiteral(", generation=") + QString::number(context->generation);
    // An overlapping renewal is skipped, not queued; the next periodic one follows soon enough.
    // Skipped renewals do not raise the counter.
    if (series->inFlight) {
        m_logger.w(
            QStringLiteral("Shared playback host lease renewal skipped: reason=in_flight, ") +
                head + QStringLiteral(", trigger=") + trigger,
            coordinatorTag());
        co_return;
    }
    series->inFlight = true;
    const qint64 counter = ++series->renewals;
    utils::Scheduler *const scheduler = &m_scheduler;
    // Monotonic time is used so that a change of the system clock cannot distort the elapsed time
    // in the log.
    const qint64 startedMs = scheduler->monotonicMs();
    const QString tail = QStringLiteral(", attempt=") + QString::number(counter) +
                         QStringLiteral(", trigger=") + trigger;
    m_logger.d(QStringLiteral("Shared playback host lease renewal started: ") + head + tail,
               coordinatorTag());
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    std::exception_ptr failure;
    try {
        // Bounded: a request that never answers would otherwise keep every
        // later renewal skipped as in flight.
        co_await detail::sharedPlaybackWithin(
            scheduler, kLeaseRequestLimitMs,
            QStringLiteral("Shared playback host lease renewal timed out"),
            api->renewHostLease(context));
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before any of the returns below, so that each outcome lets the next renewal start.
    // The series is shared, so this is valid even when the coordinator is gone.
    series->inFlight = false;
    if (!self) {
        co_return;
    }
    const QString elapsed =
        QStringLiteral(", elapsedMs=") + QString::number(scheduler->monotonicMs() - startedMs);
    if (!failure) {
        // Tells whether an earlier renewal had been left uncertain; only then may this success
        // restore the status further down.
        const bool wasUncertain = m_host.settleOutcome();
        if (!isCurrent(attempt, context)) {
            co_return;
        }
        m_logger.i(QStringLiteral("Shared playback host lease renewed: ") + head + tail + elapsed,
                   coordinatorTag());
        // While the shared state is playing, each renewed lease also asks for a host observation.
        // In other player states the renewal alone is enough.
        if (m_snapshots.current() && m_snapshots.current()->playerState == u"play") {
            emit observationRequests();
        }
        // The status is restored only if the lease was the open question: the channel must be
        // subscribed, no command may be pending, and the status must be one that a lease problem
        // sets. Otherwise another recovery is left to finish by itself.
        if (wasUncertain && m_session.transport.subscribed && !m_commands.pending() &&
            (m_session.status() == SharedPlaybackUiStatus::recovering ||
             m_session.status() == SharedPlaybackUiStatus::hostUnavailable)) {
            emitSnapshotReadiness(m_snapshots.current());
        }
        co_return;
    }
    if (!isCurrent(attempt, context)) {
        co_return;
    }
    const QString errorText = detail::coordinatorErrorText(failure);
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    // Another host has taken over, so retrying is pointless and the local host session is ended.
    // The reason text reads the code directly, so isHostAuthorityLostError may return true only
    // for a code that is present.
    if (http && isHostAuthorityLostError(code)) {
        co_await invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                        QStringLiteral("lease:") + *code);
        co_return;
    }
    // The backend answered but could not reach its state store, so nobody knows whether the
    // renewal was recorded. The host is shown as recovering, not as unavailable, until a later
    // renewal settles it.
    if (http && code == QStringLiteral("state_store_unavailable")) {
        m_host.markOutcomeUncertain();
        m_logger.w(QStringLiteral("Shared playback host lease outcome is uncertain: ") + head +
                       tail,
                   coordinatorTag());
        emitState(SharedPlaybackUiStatus::recovering,
                  QStringLiteral("host_lease_outcome_uncertain"));
        co_return;
    }
    // Here the answer is definite: the lease is gone. The uncertainty mark is dropped and the host
    // is shown as unavailable.
    if (http && isAuthoritativeHostUnavailable(code)) {
        m_host.forgetOutcome();
        m_logger.w(QStringLiteral("Shared playback host lease expired authoritatively: ") + head +
                       tail + elapsed + QStringLiteral(", error=") + errorText,
                   coordinatorTag());
        emitState(SharedPlaybackUiStatus::hostUnavailable,
                  QStringLiteral("host_lease: ") + errorText);
        co_return;
    }
    // What remains, such as a timeout or a lost connection, says nothing about whether the backend
    // renewed the lease, so the outcome counts as uncertain.
    m_host.markOutcomeUncertain();
    m_logger.w(QStringLiteral("Shared playback host lease renewal failed with an uncertain "
                              "outcome: ") +
                   head + tail + elapsed + QStringLiteral(", error=") + errorText,
               coordinatorTag());
    emitState(SharedPlaybackUiStatus::recovering,
              QStringLiteral("host_lease_outcome_uncertain: ") + errorText);
}

// --- host resume ---

QCoro::Task<void> SharedPlaybackCoordinator::resumeHost() {
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    // Callers that arrive while a resume for the same context is running share its outcome instead
    // of sending a second request.
    if (const std::optional<utils::SharedCompletion<bool>> shared =
            m_host.resumeOf(context.get())) {
        co_await shared->waitAsync();
        co_return;
    }
    utils::SharedCompletion<bool> done;
    // Registered before the work is spawned, so a call that comes in during the resume finds this
    // entry.
    m_host.beginResume(context.get(), done);
    // Everything the coroutine needs is passed as a parameter, since captures would end with the
    // lambda object while the resume is still running.
    const auto run = [](QPointer<SharedPlaybackCoordinator> self, ShareSessionContextPtr of,
                        utils::SharedCompletion<bool> completion) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await self->resumeHostFor(of);
        } catch (...) {
            failure = std::current_exception();
        }
        // The entry is this resume's: `of` keeps its context (the key)
        // alive, and only a finished resume removes an entry.
        if (self) {
            // The entry is removed before the completion is settled. A waiter that calls
            // resumeHost again as soon as it wakes therefore starts a new resume and does not join
            // the finished one.
            self->m_host.endResume(of.get());
        }
        if (failure) {
            completion.fail(failure);
        } else {
            completion.complete(true);
        }
    };
    utils::spawn(run(QPointer<SharedPlaybackCoordinator>(this), context, done));
    co_await done.waitAsync();
}

// Asks the backend to resume hosting and connects with the context it returns. If the session has
// changed in the meantime, the answer is dropped and the call ends without an error.
QCoro::Task<void> SharedPlaybackCoordinator::resumeHostFor(ShareSessionContextPtr context) {
    QPointer<SharedPlaybackCoordinator> self(this);
    const quint64 attempt = m_session.attempt();
    m_logger.i(QStringLiteral("Shared playback host resume started: session=") +
                   context->sessionId + QStringLiteral(", generation=") +
                   QString::number(context->generation) + QStringLiteral(", connection=") +
                   context->connectionId,
               coordinatorTag());
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    std::exception_ptr failure;
    try {
        const ShareSessionContextPtr resumed =
            co_await api->resumeHost(context->sessionId, context->connectionId);
        // The context is compared by identity and by generation, and the attempt must match as
        // well. A late answer could otherwise replace a session that was joined after the request
        // was sent.
        if (self && attempt == m_session.attempt() && m_session.context() == context &&
            m_session.context()->generation == context->generation) {
            m_logger.i(QStringLiteral("Shared playback host resume accepted: session=") +
                           resumed->sessionId + QStringLiteral(", oldGeneration=") +
                           QString::number(context->generation) +
                           QStringLiteral(", newGeneration=") +
                           QString::number(resumed->generation) + QStringLiteral(", connection=") +
                           resumed->connectionId + QStringLiteral(", hostLeaseId=") +
                           resumed->hostLeaseId.value_or(QStringLiteral("null")),
                       coordinatorTag());
            co_await connect(resumed);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here. With the coordinator gone, a failure is passed on to the waiters without
    // touching any member.
    if (!failure || !self) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    // Losing the role to another host ends the local session and then returns normally, so callers
    // of resumeHost see no exception in this case.
    if (http && isHostAuthorityLostError(code, true)) {
        co_await invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                        QStringLiteral("resume:") + *code);
        co_return;
    }
    // Other failures are reported twice: as a sync failure for the status, and as an exception for
    // whoever awaits the resume.
    syncFailed(QStringLiteral("host_resume"), failure, context);
    std::rethrow_exception(failure);
}

} // namespace lirva::app::shared_playback
