// The host's duties: committing what its player does (the queue as a change
// set where that is cheaper, a conflict retried on the snapshot it carries,
// a refused change set sent again whole, and an outcome that may or may not
// have reached the backend settled by a snapshot), recovering a command the
// backend holds for it, renewing its lease, and the owner's resume.
#include "app/shared_playback/host_lease.h"

#include "app/shared_playback/command_ledger.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace lirva::app::shared_playback {

namespace {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

} // namespace

HostLease::HostLease(utils::Scheduler &scheduler)
    : m_observationRetry(scheduler), m_commandRecovery(scheduler), m_renewals(scheduler) {}

// Reads and clears the flag in one step. A successful renew() calls it, so only the first success
// after an uncertain renewal learns that there was doubt to settle, and the next one gets false.
bool HostLease::settleOutcome() {
    const bool wasUncertain = m_outcomeUncertain;
    m_outcomeUncertain = false;
    return wasUncertain;
}

// One observation on its way to the backend: what it is based on, what
// was sent, and what came back.
struct HostLease::HostCommit {
    ShareSessionContextPtr context;
    // The session attempt when the observation was prepared. Each wait may outlast the session, so
    // the token is compared again through isCurrent() before an answer changes anything.
    quint64 token = 0;
    PlaybackSnapshotPtr base;
    std::optional<NativeApplyAck> ack;
    PlaybackSnapshot observed;
    std::optional<SharedQueuePlan> plan;
    SharedPlaybackBackend::HostObservation body;
    // Whether the latest request carried a change set. It is cleared before the whole queue is
    // sent instead, so applyCommit() looks for ignored ops only when ops were really part of the
    // accepted request.
    bool opsSent = false;
    // Empty until the backend answers with a snapshot. sendCommit() leaves either this or
    // `failure` set and throws nothing itself, so the caller decides what each outcome means.
    std::optional<PlaybackSnapshot> committed;
    std::exception_ptr failure;
};

// Checks the session and the base, sends, then either settles a failure or applies the committed
// snapshot. A missing session, a missing host lease and a missing base throw, while an observation
// that merely comes at the wrong moment completes quietly without being sent.
QCoro::Task<void> HostLease::commitObservation(SharedPlaybackRoleContext *ctx,
                                               std::optional<NativeApplyAck> ack,
                                               PlaybackSnapshot observed) {
    QPointer<QObject> self(ctx->lifetime());
    const ShareSessionContextPtr context = ctx->sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    if (!context->capabilities.isHost || !context->hostLeaseId) {
        throw SharedPlaybackStateError("Only the active host can commit an observation");
    }
    // While a command held by the backend is being recovered, an observation without an
    // acknowledgement would meet the same native_ack_required refusal, so it is dropped. One that
    // carries an acknowledgement still goes through, since its commit is what ends the recovery.
    if (!ack && isAwaitingCommand()) {
        co_return;
    }
    const PlaybackSnapshotPtr base = ctx->appliedSnapshot();
    if (!base) {
        throw SharedPlaybackStateError("Snapshot is not available");
    }
    if (!isObservationOfBase(*ctx, *context, *base, observed)) {
        co_return;
    }
    // The commit is shared because the coroutines below take it by value and write their results
    // into the same object: sendCommit() stores the answer that this method and
    // settleCommitFailure() then read.
    const std::shared_ptr<HostCommit> commit =
        prepareCommit(*ctx, context, base, std::move(ack), std::move(observed));
    co_await sendCommit(ctx, commit);
    // A fault of the program (neither an answer nor a failed exchange) is
    // thrown whatever became of the coordinator.
    if (commit->failure && !detail::httpErrorOf(commit->failure) &&
        !detail::isExchangeFailure(commit->failure)) {
        std::rethrow_exception(commit->failure);
    }
    // `ctx` is a plain pointer and may be gone after the wait, so `self` has to be tested before
    // isCurrent() or anything else is called through it.
    if (!self) {
        co_return;
    }
    if (commit->failure) {
        co_await settleCommitFailure(ctx, commit);
        co_return;
    }
    // The session may have ended or been replaced while the request was out. Its snapshot then
    // belongs to the former session and must not be applied to the present one.
    if (!ctx->isCurrent(commit->token, context) || !commit->committed) {
        co_return;
    }
    applyCommit(*ctx, *commit);
}

// The session and generation must match exactly, while the queue revision may be ahead of the base
// but not behind it. With a base queue revision of 7, an observation at 7 or 8 is accepted and one
// at 6 is logged and ignored, because it describes a queue older than the one already applied.
bool HostLease::isObservationOfBase(SharedPlaybackRoleContext &ctx,
                                    const ShareSessionContext &context,
                                    const PlaybackSnapshot &base,
                                    const PlaybackSnapshot &observed) {
    if (observed.sessionId == context.sessionId && observed.generation == context.generation &&
        observed.queueRevision >= base.queueRevision) {
        return true;
    }
    ctx.log().w(QStringLiteral("Shared playback host observation ignored before API: "
                               "session=") +
                    context.sessionId + QStringLiteral(", observedSession=") + observed.sessionId +
                    QStringLiteral(", contextGeneration=") + QString::number(context.generation) +
                    QStringLiteral(", observedGeneration=") + QString::number(observed.generation) +
                    QStringLiteral(", baseQueueRevision=") + QString::number(base.queueRevision) +
                    QStringLiteral(", observedQueueRevision=") +
                    QString::number(observed.queueRevision),
                coordinatorTag());
    return false;
}

std::shared_ptr<HostLease::HostCommit>
HostLease::prepareCommit(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                         const PlaybackSnapshotPtr &base, std::optional<NativeApplyAck> ack,
                         PlaybackSnapshot observed) {
    auto commit = std::make_shared<HostCommit>();
    commit->context = context;
    commit->token = ctx.sessionAttempt();
    commit->base = base;
    commit->ack = std::move(ack);
    // Planning has to come before `observed` is moved into the commit, since it compares that
    // queue with the base. An empty plan means the whole queue is sent.
    commit->plan = planQueueOps(ctx, *base, observed);
    if (commit->plan) {
        // The observation takes over the plan's queue, so the in-flight copy, the snapshot in the
        // body and the queue that applyCommit() may fill in later are all the same one.
        observed = observed.copyWith(*commit->plan->queue);
    }
    // Recorded before the request leaves, and copied rather than moved because the commit still
    // needs the observation on the next line.
    m_inflightObservation = observed;
    commit->observed = std::move(observed);

    SharedPlaybackBackend::HostObservation &body = commit->body;
    body.baseRevision = base->revision;
    body.connectionId = context->connectionId;
    body.generation = context->generation;
    body.hostLeaseId = *context->hostLeaseId;
    // The full snapshot goes into the body even when ops are added below. That is why sendCommit()
    // can fall back to the whole queue by clearing queueOps alone, without building the body
    // again.
    body.snapshot = commit->observed;
    body.nativeAck = commit->ack;
    if (commit->plan) {
        body.queueOps = commit->plan->ops.toJson();
    }
    // Names the command this observation is the result of; an observation without an
    // acknowledgement leaves the field unset.
    if (commit->ack) {
        body.sourceCommandId = commit->ack->commandId;
    }
    commit->opsSent = commit->plan.has_value();
    return commit;
}

// Sends the observation; a change set the backend refuses as malformed is
// sent again as the whole queue.
QCoro::Task<void> HostLease::sendCommit(SharedPlaybackRoleContext *ctx,
                                        std::shared_ptr<HostCommit> commit) {
    QPointer<QObject> self(ctx->lifetime());
    // Holding the backend by shared pointer keeps it alive through both requests, even if the
    // coordinator goes away during the wait.
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    const QString sessionId = commit->context->sessionId;
    try {
        commit->committed = co_await api->commitHostObservation(sessionId, commit->body);
    } catch (...) {
        commit->failure = std::current_exception();
    }
    // The second request is made only for a failed change set in a session that is still current.
    // `self` is tested before `ctx` is used; in every other case the stored failure, if there is
    // one, goes to the caller as it is.
    if (!commit->failure || !commit->opsSent || !self ||
        !ctx->isCurrent(commit->token, commit->context)) {
        co_return;
    }
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(commit->failure);
    // Only status 400 leads to a resend. A time-out or another status is left in `failure`,
    // because the observation may have been committed or was refused for a reason the whole queue
    // would not change.
    if (!http || http->status() != 400) {
        co_return;
    }
    ctx->log().w(QStringLiteral("Shared playback host queue ops rejected; sending the whole "
                                "queue: session=") +
                     sessionId + QStringLiteral(", baseQueueRevision=") +
                     QString::number(commit->base->queueRevision) + QStringLiteral(", ops=") +
                     QString::number(commit->plan->ops.ops.size()) + QStringLiteral(", code=") +
                     http->errorCode().value_or(QStringLiteral("null")),
                 coordinatorTag());
    commit->body.queueOps.reset();
    commit->opsSent = false;
    // The first failure must be forgotten before the second request. Otherwise commitObservation()
    // would treat an accepted whole queue as refused.
    commit->failure = nullptr;
    try {
        commit->committed = co_await api->commitHostObservation(sessionId, commit->body);
    } catch (...) {
        commit->failure = std::current_exception();
    }
}

// A refused or lost observation: a replaced host steps down, a command the
// backend holds is recovered first, a conflict is retried on the snapshot
// it carries, a definite refusal is thrown, and an outcome that may or may
// not have reached the backend is settled by a snapshot.
QCoro::Task<void> HostLease::settleCommitFailure(SharedPlaybackRoleContext *ctx,
                                                 std::shared_ptr<HostCommit> commit) {
    // The checks run from the most specific answer to the least, and their order matters: a
    // conflict without a snapshot falls through to the definite refusal, and only what no check
    // claims is settled as uncertain.
    const std::exception_ptr failure = commit->failure;
    const ShareSessionContextPtr context = commit->context;
    const quint64 token = commit->token;
    // An answer of the backend, or a time-out or broken exchange that may or
    // may not have reached it: the latter is settled below like an
    // unavailable store, never reported as a rejection.
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    if (!ctx->isCurrent(token, context)) {
        co_return;
    }
    // Stays empty when the failure was no answer of the backend, or when the answer had no code.
    // An empty optional equals none of the codes compared below, so such failures skip those
    // branches.
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    if (http && detail::isHostAuthorityLostError(code)) {
        co_await ctx->invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                             QStringLiteral("observation:") + *code);
        co_return;
    }
    // The backend wants an acknowledgement that this observation did not have. The flag is set
    // before recoverCommand() starts, because that method returns at once when no command is
    // awaited. If an acknowledgement was sent and the code still comes back, this branch is
    // skipped and the answer ends as a definite refusal.
    if (code == QStringLiteral("native_ack_required") && !commit->ack) {
        forgetInflightObservation();
        m_awaitingCommand = true;
        ctx->log().w(QStringLiteral("Shared playback host observation deferred for pending "
                                    "command: session=") +
                         context->sessionId + QStringLiteral(", generation=") +
                         QString::number(context->generation) + QStringLiteral(", baseRevision=") +
                         QString::number(commit->base->revision),
                     coordinatorTag());
        co_await recoverCommand(ctx, context, token);
        co_return;
    }
    if ((code == QStringLiteral("stale_revision") || code == QStringLiteral("state_conflict") ||
         code == QStringLiteral("stale_queue_revision")) &&
        http && http->snapshot()) {
        // The snapshot is applied before the retry is armed, so that the observation made for the
        // retry is compared with the newer revision and not with the one that has just lost.
        ctx->snapshots().apply(*ctx, *http->snapshot(), token);
        scheduleObservationRetry(*ctx, context, token, QStringLiteral("conflict:") + *code);
        co_return;
    }
    // An answer without any code also counts as definite, since an empty code differs from
    // state_store_unavailable. A failure that is no HTTP answer at all passes on to the
    // reconciliation.
    if (http && code != QStringLiteral("state_store_unavailable") && !http->network) {
        ctx->log().e(QStringLiteral("Shared playback host observation rejected: session=") +
                         context->sessionId + QStringLiteral(", code=") +
                         code.value_or(QStringLiteral("null")) + QStringLiteral(", error=") +
                         http->toString(),
                     utils::LogError(failure), coordinatorTag());
        std::rethrow_exception(failure);
    }
    co_await reconcileUncertainCommit(ctx, commit);
}

// The backend may or may not have committed it (an unavailable store or a
// failed exchange): never a rejection, settled by a snapshot.
QCoro::Task<void> HostLease::reconcileUncertainCommit(SharedPlaybackRoleContext *ctx,
                                                      std::shared_ptr<HostCommit> commit) {
    QPointer<QObject> self(ctx->lifetime());
    const ShareSessionContextPtr context = commit->context;
    const quint64 token = commit->token;
    const qint64 baseRevision = commit->base->revision;
    ctx->log().w(QStringLiteral("Shared playback host observation outcome is uncertain; "
                                "reconciling snapshot: session=") +
                     context->sessionId + QStringLiteral(", generation=") +
                     QString::number(context->generation) + QStringLiteral(", baseRevision=") +
                     QString::number(baseRevision),
                 coordinatorTag());
    ctx->emitState(SharedPlaybackUiStatus::recovering,
                   QStringLiteral("host_observation_outcome_uncertain"));
    // The failure is returned in the result here instead of being thrown, so a failed fetch is
    // logged and the revision test below still runs.
    const std::exception_ptr refresh =
        (co_await ctx->snapshots().tryFetch(ctx, token, commit->observed.queue.has_value(),
                                            QStringLiteral("snapshot")))
            .failure;
    if (!self) {
        co_return;
    }
    if (refresh) {
        ctx->log().e(QStringLiteral("Shared playback host observation reconciliation failed: "
                                    "session=") +
                         context->sessionId + QStringLiteral(", error=") +
                         detail::coordinatorErrorText(refresh),
                     utils::LogError(refresh), coordinatorTag());
    }
    const PlaybackSnapshotPtr &applied = ctx->appliedSnapshot();
    // A revision past the base shows that the backend has moved on, so no retry is needed. With a
    // base revision of 12, an applied 13 ends the matter, while an applied 12 arms the retry. With
    // no applied snapshot the base is compared with itself, which also arms it. This covers a
    // failed fetch too, since the applied revision is then normally still the old one.
    if (ctx->isCurrent(token, context) &&
        (applied ? applied->revision : baseRevision) <= baseRevision) {
        scheduleObservationRetry(*ctx, context, token, QStringLiteral("state_store_unavailable"));
    }
}

// The backend committed the observation: applied, unless a change set it
// ignored makes the host send the whole queue again.
void HostLease::applyCommit(SharedPlaybackRoleContext &ctx, const HostCommit &commit) {
    const PlaybackSnapshot &committed = *commit.committed;
    const qint64 baseQueueRevision = commit.base->queueRevision;
    // Acceptance alone does not prove that the ops took effect: the queue revision has to be the
    // one following the base. If the base was at 4 and the committed snapshot is still at 4, the
    // change set was ignored.
    if (commit.opsSent && !isNextRevision(baseQueueRevision, committed.queueRevision)) {
        ctx.log().w(QStringLiteral("Shared playback host queue ops were not applied; resending "
                                   "the whole queue: session=") +
                        commit.context->sessionId + QStringLiteral(", baseQueueRevision=") +
                        QString::number(baseQueueRevision) +
                        QStringLiteral(", committedQueueRevision=") +
                        QString::number(committed.queueRevision),
                    coordinatorTag());
        // A version of 0 makes planQueueOps() return no plan, so the observation requested by the
        // retry carries the whole queue. It must be set before that retry fires, or the same ops
        // could be sent and ignored again.
        ctx.snapshots().setQueueOpsVersion(0);
        ctx.snapshots().apply(ctx, committed, commit.token);
        scheduleObservationRetry(ctx, commit.context, commit.token,
                                 QStringLiteral("queue_ops_ignored"));
        return;
    }
    PlaybackSnapshot result = committed;
    // The answer may leave out the queue. The observed one is filled in only when the queue
    // revision directly follows the base, for then the change is this observation's own. After any
    // other revision the queue may differ from what was observed, so it stays absent.
    if (!result.queue && commit.observed.queue &&
        isNextRevision(baseQueueRevision, result.queueRevision)) {
        result = result.copyWith(commit.observed.queue);
    }
    // Only a commit that carried an acknowledgement ends the recovery; one without it says nothing
    // about the command the backend was waiting for.
    if (commit.ack) {
        endCommandRecovery();
    }
    ctx.snapshots().apply(ctx, std::move(result), commit.token);
}

// Ends the recovery and halts both timers. A request already on its way is not cancelled here; its
// coroutine finds out from isCurrent() or the lifetime check whether its answer still counts.
void HostLease::stop() {
    endCommandRecovery();
    m_observationRetry.stop();
    m_renewals.stop();
}

// Returns the change set to send, or nothing when the whole queue has to go. Ops only make sense
// against a complete base queue, so both queues must be present. A pending queue replacement or
// shuffle command, or a shuffle setting that differs from the base, also calls for the whole
// queue.
std::optional<SharedQueuePlan> HostLease::planQueueOps(SharedPlaybackRoleContext &ctx,
                                                       const PlaybackSnapshot &base,
                                                       const PlaybackSnapshot &observed) {
    const std::optional<PendingPlaybackCommand> &pending = ctx.commands().pending();
    const bool replacing = pending && pending->command.type &&
                           (*pending->command.type == SharedPlaybackCommandType::replaceQueue ||
                            *pending->command.type == SharedPlaybackCommandType::setShuffle);
    if (ctx.snapshots().queueOpsVersion() <= 0 || !base.queue || !observed.queue ||
        !base.hasCompleteQueue() || replacing || observed.shuffle != base.shuffle) {
        return std::nullopt;
    }
    // The planner may itself find no plan, which the log shows as "null"; the caller treats that
    // like the early return above.
    std::optional<SharedQueuePlan> plan =
        planSharedQueueOps(*base.queue, base.queueRevision, *observed.queue);
    ctx.log().i(QStringLiteral("Shared playback host queue change planned: session=") +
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

void HostLease::scheduleObservationRetry(SharedPlaybackRoleContext &ctx,
                                         const ShareSessionContextPtr &context, quint64 attempt,
                                         const QString &reason) {
    // At most one retry is armed. A newer reason replaces the older one and starts the full 2 s
    // delay again.
    m_observationRetry.stop();
    ctx.emitState(SharedPlaybackUiStatus::recovering,
                  QStringLiteral("host_observation_retry:") + reason);
    SharedPlaybackRoleContext *const owner = &ctx;
    // The callback holds a plain pointer to the role context, so the timer is tied to that
    // context's lifetime object. The session is held by shared pointer and checked against the
    // attempt when the timer fires, which turns a retry from an earlier session into nothing.
    m_observationRetry.startSingleShot(
        CommandLedger::kRetryMs, ctx.lifetime(), [owner, context, attempt, reason]() {
            if (!owner->isCurrent(attempt, context)) {
                return;
            }
            owner->log().w(
                QStringLiteral("Shared playback host observation retry requested: session=") +
                    context->sessionId + QStringLiteral(", generation=") +
                    QString::number(context->generation) + QStringLiteral(", reason=") + reason,
                coordinatorTag());
            // Asks for a new observation instead of sending the failed one again, since the player
            // and the base may both have changed during the delay.
            owner->emitObservationRequest();
        });
}

// Polls the backend until the awaited command is found in the ledger, is no longer pending, or the
// session stops being active. Each round fetches one snapshot and, if nothing is settled, arms a
// timer that spawns the next round.
QCoro::Task<void> HostLease::recoverCommand(SharedPlaybackRoleContext *ctx,
                                            ShareSessionContextPtr context, quint64 attempt) {
    QPointer<QObject> self(ctx->lifetime());
    if (!ctx->isCurrent(attempt, context) || !m_awaitingCommand) {
        co_return;
    }
    ctx->emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("awaiting_host_command"));
    // The delay used when the fetch fails; a successful fetch that finds a pending command
    // replaces it below.
    qint64 wait = CommandLedger::kRetryMs;
    std::exception_ptr failure;
    ShareSnapshotResponse response;
    try {
        response = co_await ctx->snapshots().fetch(ctx, attempt, false, QStringLiteral("snapshot"));
    } catch (...) {
        failure = std::current_exception();
    }
    // All three conditions are tested again because the wait may have outlasted the coordinator or
    // the session, and an acknowledged commit may have ended the recovery in the meantime.
    if (!self || !ctx->isCurrent(attempt, context) || !m_awaitingCommand) {
        co_return;
    }
    if (failure) {
        ctx->log().w(
            detail::failureText(QStringLiteral("Shared playback host command recovery failed"),
                                *context, failure),
            coordinatorTag());
    } else {
        if (response.status != SharedPlaybackSessionStatus::active) {
            endCommandRecovery();
            co_return;
        }
        // The command has reached the ledger by another way, so there is nothing left to look for.
        // Readiness is announced again because this method had put the state to recovering.
        if (ctx->commands().pending()) {
            endCommandRecovery();
            ctx->emitSnapshotReadiness(ctx->appliedSnapshot());
            co_return;
        }
        const auto pending =
            std::find_if(response.commands.begin(), response.commands.end(),
                         [](const ShareCommandStatus &status) {
                             return status.status == SharedPlaybackCommandStatus::pending;
                         });
        // The backend no longer holds a pending command, so an observation without an
        // acknowledgement can be accepted again. The recovery must end before one is requested, or
        // commitObservation() would drop it.
        if (pending == response.commands.end()) {
            endCommandRecovery();
            ctx->emitObservationRequest();
            co_return;
        }
        // Looks again just after the command expires, in server time. With 3000 ms left the wait
        // is 3000 + 150 = 3150 ms. With 0 ms left or an expiry already past it is the usual 2000
        // ms, which keeps the polling from spinning on a command still listed as pending.
        const qint64 delay = pending->expiresAtUtc.toMSecsSinceEpoch() - ctx->serverNowMs();
        wait = delay < 1 ? CommandLedger::kRetryMs : delay + CommandLedger::kExpiryGraceMs;
    }
    m_commandRecovery.stop();
    m_commandRecovery.startSingleShot(wait, ctx->lifetime(), [this, ctx, context, attempt]() {
        utils::spawn(recoverCommand(ctx, context, attempt));
    });
}

// --- the lease ---

void HostLease::startLease(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                           quint64 attempt) {
    // Stopped before the host check, so that a connection which is no longer the host is left
    // without renewals.
    m_renewals.stop();
    if (!context->capabilities.isHost || !context->hostLeaseId) {
        return;
    }
    SharedPlaybackRoleContext *const owner = &ctx;
    // One series belongs to one call of this method and is shared by its first and its periodic
    // renewals. A later call gets a new one, so a request still open from an earlier session
    // cannot make the new session's renewals count as in flight.
    auto series = std::make_shared<Series>();
    // The first renewal is sent at once instead of after a full interval.
    utils::spawn(renew(owner, context, attempt, series, QStringLiteral("initial")));
    m_renewals.startPeriodic(
        kLeaseIntervalMs, ctx.lifetime(), [this, owner, context, attempt, series]() {
            utils::spawn(renew(owner, context, attempt, series, QStringLiteral("periodic")));
        });
}

QCoro::Task<void> HostLease::renew(SharedPlaybackRoleContext *ctx, ShareSessionContextPtr context,
                                   quint64 attempt, std::shared_ptr<Series> series,
                                   QString trigger) {
    QPointer<QObject> self(ctx->lifetime());
    if (!ctx->isCurrent(attempt, context)) {
        co_return;
    }
    const QString head = QStringLiteral("session=") + context->sessionId +
                         QStringLiteral(", generation=") + QString::number(context->generation);
    // A renewal due while the former one is still open is skipped, not queued; the next period
    // tries again.
    if (series->inFlight) {
        ctx->log().w(
            QStringLiteral("Shared playback host lease renewal skipped: reason=in_flight, ") +
                head + QStringLiteral(", trigger=") + trigger,
            coordinatorTag());
        co_return;
    }
    series->inFlight = true;
    const qint64 counter = ++series->renewals;
    utils::Scheduler *const scheduler = &ctx->scheduler();
    // Monotonic time, so a change of the system clock cannot distort the elapsed time in the log.
    const qint64 startedMs = scheduler->monotonicMs();
    const QString tail = QStringLiteral(", attempt=") + QString::number(counter) +
                         QStringLiteral(", trigger=") + trigger;
    ctx->log().d(QStringLiteral("Shared playback host lease renewal started: ") + head + tail,
                 coordinatorTag());
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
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
    // Cleared after success and failure alike, and before the lifetime check. The series is owned
    // by this coroutine too, so it can be written even when the coordinator is gone.
    series->inFlight = false;
    if (!self) {
        co_return;
    }
    const QString elapsed =
        QStringLiteral(", elapsedMs=") + QString::number(scheduler->monotonicMs() - startedMs);
    if (failure) {
        if (ctx->isCurrent(attempt, context)) {
            co_await settleRenewalFailure(ctx, context, failure, head + tail, elapsed);
        }
        co_return;
    }
    const bool wasUncertain = settleOutcome();
    if (!ctx->isCurrent(attempt, context)) {
        co_return;
    }
    ctx->log().i(QStringLiteral("Shared playback host lease renewed: ") + head + tail + elapsed,
                 coordinatorTag());
    const PlaybackSnapshotPtr &applied = ctx->appliedSnapshot();
    // While the player state is "play", each successful renewal also asks for an observation, so
    // the backend hears of the progress without a separate timer.
    if (applied && applied->playerState == u"play") {
        ctx->emitObservationRequest();
    }
    const SharedPlaybackUiStatus status = ctx->session().status();
    // Readiness is announced again only when this success settles an earlier doubt, the channel is
    // subscribed and no command is pending. The status test keeps it from overwriting a state
    // other than the two a failed renewal can leave behind.
    if (wasUncertain && ctx->session().transport.subscribed && !ctx->commands().pending() &&
        (status == SharedPlaybackUiStatus::recovering ||
         status == SharedPlaybackUiStatus::hostUnavailable)) {
        ctx->emitSnapshotReadiness(ctx->appliedSnapshot());
    }
}

// A refused renewal: a replaced host steps down, an expired lease shows the
// host unavailable, and anything else leaves the outcome unknown.
QCoro::Task<void> HostLease::settleRenewalFailure(SharedPlaybackRoleContext *ctx,
                                                  ShareSessionContextPtr context,
                                                  std::exception_ptr failure, QString described,
                                                  QString elapsed) {
    // Nothing is thrown from here: renewals are spawned, so no caller is waiting for the error. It
    // is shown through the emitted state and the log, and the periodic timer makes the next
    // attempt.
    const QString errorText = detail::coordinatorErrorText(failure);
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    if (http && detail::isHostAuthorityLostError(code)) {
        co_await ctx->invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                             QStringLiteral("lease:") + *code);
        co_return;
    }
    if (http && code == QStringLiteral("state_store_unavailable")) {
        m_outcomeUncertain = true;
        ctx->log().w(QStringLiteral("Shared playback host lease outcome is uncertain: ") +
                         described,
                     coordinatorTag());
        ctx->emitState(SharedPlaybackUiStatus::recovering,
                       QStringLiteral("host_lease_outcome_uncertain"));
        co_return;
    }
    if (http && detail::isAuthoritativeHostUnavailable(code)) {
        // This answer is definite, so an earlier doubt is over and settleOutcome() will not report
        // one unless another uncertain renewal follows.
        m_outcomeUncertain = false;
        ctx->log().w(QStringLiteral("Shared playback host lease expired authoritatively: ") +
                         described + elapsed + QStringLiteral(", error=") + errorText,
                     coordinatorTag());
        ctx->emitState(SharedPlaybackUiStatus::hostUnavailable,
                       QStringLiteral("host_lease: ") + errorText);
        co_return;
    }
    // Reached by time-outs, broken exchanges and codes not handled above. The lease may or may not
    // have been extended, so the host is shown as recovering rather than unavailable.
    m_outcomeUncertain = true;
    ctx->log().w(QStringLiteral("Shared playback host lease renewal failed with an uncertain "
                                "outcome: ") +
                     described + elapsed + QStringLiteral(", error=") + errorText,
                 coordinatorTag());
    ctx->emitState(SharedPlaybackUiStatus::recovering,
                   QStringLiteral("host_lease_outcome_uncertain: ") + errorText);
}

// --- the owner's resume ---

QCoro::Task<void> HostLease::resume(SharedPlaybackRoleContext *ctx) {
    // Calls for the same session context share one request: the first starts it, later ones wait
    // for its completion and get the same success or failure.
    const ShareSessionContextPtr context = ctx->sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    if (const auto found = m_resumes.find(context.get()); found != m_resumes.end()) {
        // Copied out of the map because the entry is erased when the resume finishes, which would
        // leave a reference to it dangling during the wait.
        const utils::SharedCompletion<bool> shared = found->second;
        co_await shared.waitAsync();
        co_return;
    }
    utils::SharedCompletion<bool> done;
    // Entered before the run is spawned. The run may finish before spawn() returns, and an entry
    // added after that would never be erased.
    m_resumes.emplace(context.get(), done);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would live in the closure, which is gone once
    // resume() itself is.
    const auto run = [](HostLease *lease, SharedPlaybackRoleContext *owner,
                        ShareSessionContextPtr of,
                        utils::SharedCompletion<bool> completion) -> QCoro::Task<void> {
        QPointer<QObject> self(owner->lifetime());
        std::exception_ptr failure;
        try {
            co_await lease->resumeFor(owner, of);
        } catch (...) {
            failure = std::current_exception();
        }
        // The entry is this resume's: `of` keeps its context (the key)
        // alive, and only a finished resume removes an entry.
        if (self) {
            lease->m_resumes.erase(of.get());
        }
        // Completed after the entry is erased, so a waiter that calls resume() again starts a new
        // request instead of finding the finished one. This runs even when the coordinator is
        // gone, so no waiter is left hanging.
        if (failure) {
            completion.fail(failure);
        } else {
            completion.complete(true);
        }
    };
    utils::spawn(run(this, ctx, context, done));
    co_await done.waitAsync();
}

QCoro::Task<void> HostLease::resumeFor(SharedPlaybackRoleContext *ctx,
                                       ShareSessionContextPtr context) {
    QPointer<QObject> self(ctx->lifetime());
    const quint64 attempt = ctx->sessionAttempt();
    ctx->log().i(QStringLiteral("Shared playback host resume started: session=") +
                     context->sessionId + QStringLiteral(", generation=") +
                     QString::number(context->generation) + QStringLiteral(", connection=") +
                     context->connectionId,
                 coordinatorTag());
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    std::exception_ptr failure;
    try {
        const ShareSessionContextPtr resumed =
            co_await api->resumeHost(context->sessionId, context->connectionId);
        // The new context is used only if the session is still the one the resume was asked for.
        // Otherwise the answer is dropped and the resume completes normally.
        if (self && attempt == ctx->sessionAttempt() && ctx->sessionContext() == context &&
            ctx->sessionContext()->generation == context->generation) {
            ctx->log().i(
                QStringLiteral("Shared playback host resume accepted: session=") +
                    resumed->sessionId + QStringLiteral(", oldGeneration=") +
                    QString::number(context->generation) + QStringLiteral(", newGeneration=") +
                    QString::number(resumed->generation) + QStringLiteral(", connection=") +
                    resumed->connectionId + QStringLiteral(", hostLeaseId=") +
                    resumed->hostLeaseId.value_or(QStringLiteral("null")),
                coordinatorTag());
            // Awaited inside the try block, so a failed rejoin is handled and reported like a
            // refused resume.
            co_await ctx->rejoin(resumed);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // With the coordinator gone the failure is still passed on to the waiters, but without
    // touching `ctx`.
    if (!failure || !self) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    if (http && detail::isHostAuthorityLostError(code, true)) {
        co_await ctx->invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                             QStringLiteral("resume:") + *code);
        // Losing the host role to another connection is handled by stepping down, so the resume
        // completes without an error for everyone waiting on it.
        co_return;
    }
    // The failure goes two ways: to the coordinator's own state, and by the rethrow to each caller
    // waiting in resume().
    ctx->syncFailed(QStringLiteral("host_resume"), failure, context);
    std::rethrow_exception(failure);
}

} // namespace lirva::app::shared_playback
