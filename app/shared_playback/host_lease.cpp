// The host's commits of what its player does: the queue as a change set
// where that is cheaper, a conflict retried on the snapshot it carries, a
// refused change set sent again whole, and an outcome that may or may not
// have reached the backend settled by a snapshot.
#include "app/shared_playback/host_lease.h"

#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/logger.h"

#include <QtCore/QPointer>

namespace lirva::app::shared_playback {

namespace {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

} // namespace

HostLease::HostLease(utils::Scheduler &scheduler)
    : m_observationRetry(scheduler), m_commandRecovery(scheduler), m_renewals(scheduler) {}

bool HostLease::settleOutcome() {
    const bool wasUncertain = m_outcomeUncertain;
    m_outcomeUncertain = false;
    return wasUncertain;
}

std::optional<utils::SharedCompletion<bool>>
HostLease::resumeOf(const ShareSessionContext *context) const {
    const auto found = m_resumes.find(context);
    if (found == m_resumes.end()) {
        return std::nullopt;
    }
    return found->second;
}

// One observation on its way to the backend: what it is based on, what
// was sent, and what came back.
struct HostLease::HostCommit {
    ShareSessionContextPtr context;
    quint64 token = 0;
    PlaybackSnapshotPtr base;
    std::optional<NativeApplyAck> ack;
    PlaybackSnapshot observed;
    std::optional<SharedQueuePlan> plan;
    SharedPlaybackBackend::HostObservation body;
    bool opsSent = false;
    std::optional<PlaybackSnapshot> committed;
    std::exception_ptr failure;
};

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
    const std::shared_ptr<HostCommit> commit =
        prepareCommit(*ctx, context, base, std::move(ack), std::move(observed));
    co_await sendCommit(ctx, commit);
    // A fault of the program (neither an answer nor a failed exchange) is
    // thrown whatever became of the coordinator.
    if (commit->failure && !detail::httpErrorOf(commit->failure) &&
        !detail::isExchangeFailure(commit->failure)) {
        std::rethrow_exception(commit->failure);
    }
    if (!self) {
        co_return;
    }
    if (commit->failure) {
        co_await settleCommitFailure(ctx, commit);
        co_return;
    }
    if (!ctx->isCurrent(commit->token, context) || !commit->committed) {
        co_return;
    }
    applyCommit(*ctx, *commit);
}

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
    commit->plan = ctx.planHostQueueOps(*base, observed);
    if (commit->plan) {
        observed = observed.copyWith(*commit->plan->queue);
    }
    setInflightObservation(observed);
    commit->observed = std::move(observed);

    SharedPlaybackBackend::HostObservation &body = commit->body;
    body.baseRevision = base->revision;
    body.connectionId = context->connectionId;
    body.generation = context->generation;
    body.hostLeaseId = *context->hostLeaseId;
    body.snapshot = commit->observed;
    body.nativeAck = commit->ack;
    if (commit->plan) {
        body.queueOps = commit->plan->ops.toJson();
    }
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
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    const QString sessionId = commit->context->sessionId;
    try {
        commit->committed = co_await api->commitHostObservation(sessionId, commit->body);
    } catch (...) {
        commit->failure = std::current_exception();
    }
    if (!commit->failure || !commit->opsSent || !self ||
        !ctx->isCurrent(commit->token, commit->context)) {
        co_return;
    }
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(commit->failure);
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
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    if (http && SharedPlaybackCoordinator::isHostAuthorityLostError(code)) {
        co_await ctx->invalidateReplacedHost(context, detail::hostFencingGeneration(*http, context),
                                             QStringLiteral("observation:") + *code);
        co_return;
    }
    if (code == QStringLiteral("native_ack_required") && !commit->ack) {
        forgetInflightObservation();
        awaitCommand();
        ctx->log().w(QStringLiteral("Shared playback host observation deferred for pending "
                                    "command: session=") +
                         context->sessionId + QStringLiteral(", generation=") +
                         QString::number(context->generation) + QStringLiteral(", baseRevision=") +
                         QString::number(commit->base->revision),
                     coordinatorTag());
        co_await ctx->recoverHostCommand(context, token);
        co_return;
    }
    if ((code == QStringLiteral("stale_revision") || code == QStringLiteral("state_conflict") ||
         code == QStringLiteral("stale_queue_revision")) &&
        http && http->snapshot()) {
        ctx->snapshots().apply(*ctx, *http->snapshot(), token);
        ctx->scheduleHostObservationRetry(context, token, QStringLiteral("conflict:") + *code);
        co_return;
    }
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
    std::exception_ptr refresh;
    try {
        (void)co_await ctx->snapshots().fetch(ctx, token, commit->observed.queue.has_value(),
                                              QStringLiteral("snapshot"));
    } catch (...) {
        refresh = std::current_exception();
    }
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
    if (ctx->isCurrent(token, context) &&
        (applied ? applied->revision : baseRevision) <= baseRevision) {
        ctx->scheduleHostObservationRetry(context, token,
                                          QStringLiteral("state_store_unavailable"));
    }
}

// The backend committed the observation: applied, unless a change set it
// ignored makes the host send the whole queue again.
void HostLease::applyCommit(SharedPlaybackRoleContext &ctx, const HostCommit &commit) {
    const PlaybackSnapshot &committed = *commit.committed;
    const qint64 baseQueueRevision = commit.base->queueRevision;
    if (commit.opsSent && !isNextRevision(baseQueueRevision, committed.queueRevision)) {
        ctx.log().w(QStringLiteral("Shared playback host queue ops were not applied; resending "
                                   "the whole queue: session=") +
                        commit.context->sessionId + QStringLiteral(", baseQueueRevision=") +
                        QString::number(baseQueueRevision) +
                        QStringLiteral(", committedQueueRevision=") +
                        QString::number(committed.queueRevision),
                    coordinatorTag());
        ctx.snapshots().setQueueOpsVersion(0);
        ctx.snapshots().apply(ctx, committed, commit.token);
        ctx.scheduleHostObservationRetry(commit.context, commit.token,
                                         QStringLiteral("queue_ops_ignored"));
        return;
    }
    PlaybackSnapshot result = committed;
    if (!result.queue && commit.observed.queue &&
        isNextRevision(baseQueueRevision, result.queueRevision)) {
        result = result.copyWith(commit.observed.queue);
    }
    if (commit.ack) {
        ctx.host().endCommandRecovery();
    }
    ctx.snapshots().apply(ctx, std::move(result), commit.token);
}

} // namespace lirva::app::shared_playback
