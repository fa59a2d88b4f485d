// The participant's snapshot: one download at a time per session attempt
// (the queue it already holds is offered so that an unchanged one is not
// sent again, a window of a long queue is merged into its pages, and the
// statuses that come with it settle the pending command), the committed
// snapshots the channel brings, and acceptance by generation and revision.
#include "app/shared_playback/snapshot_store.h"

#include "app/shared_playback/command_ledger.h"
#include "app/shared_playback/host_lease.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <utility>

namespace lirva::app::shared_playback {

namespace {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

// Used for log text: an absent number prints as "null", so it cannot be mistaken for a real 0.
QString storeNumber(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

// Keeps "null" (the snapshot carries no queue) apart from "0" (it carries an empty one), because
// the two take different paths through apply and take.
QString storeQueueCount(const PlaybackSnapshot &snapshot) {
    return snapshot.queue ? QString::number(snapshot.queue->size()) : QStringLiteral("null");
}

} // namespace

// Transfers retired in the same turn share one timer: the first arms it, later ones only join the
// list, and a single clear drops the store's references to all of them.
void SnapshotStore::retire(std::shared_ptr<SharedPlaybackTransfer> transfer, QObject *context) {
    m_retired.push_back(std::move(transfer));
    if (!m_retireTimer.isActive()) {
        m_retireTimer.startSingleShot(0, context, [this]() { m_retired.clear(); });
    }
}

// Runs detached from its callers, who wait on fetch->done, so each way out must complete or fail
// that; a path that forgot to would leave them waiting forever. The coroutine holds its own
// references to fetch and context, so both outlive a replaced m_fetch.
QCoro::Task<void> SnapshotStore::download(SharedPlaybackRoleContext *ctx, quint64 attempt,
                                          ShareSessionContextPtr context,
                                          std::shared_ptr<Fetch> fetch, bool forceQueue) {
    // Becomes null when the lifetime object is destroyed. After the download's wait, ctx and the
    // store are used only once this has been checked.
    QPointer<QObject> self(ctx->lifetime());
    // Closes the transfer in either case, since fetch owns it, but touches the store only while
    // the lifetime object still exists.
    const auto settle = [this, &self, ctx, &fetch]() {
        fetch->transfer->finish();
        if (self) {
            endFetch(*ctx, fetch);
        }
    };
    // Only the revision is sent to the backend. The queue itself stays here, to be put back if the
    // answer leaves it out.
    std::optional<std::vector<SharedQueueItem>> knownQueue;
    std::optional<qint64> knownQueueRevision;
    if (!forceQueue && m_pages && m_pages->sessionId() == context->sessionId) {
        // A partly loaded queue is not offered: if the backend answered without a queue, the
        // missing items could not be filled in from here. An empty one is not offered either, and
        // with forceQueue nothing is.
        if (const SharedQueuePages::Queue complete = m_pages->completeQueue();
            complete && !complete->empty()) {
            knownQueue = *complete;
            knownQueueRevision = m_pages->queueRevision();
        }
    }
    const std::optional<qint64> window = queueWindowFor(context);
    // Read before the request goes out, because the command being submitted may be a different one
    // by the time the answer arrives. The reconciliation in settleReceived needs the value from
    // the start.
    const std::optional<QString> submittingAtStart = ctx->commands().submitting();
    ctx->log().i(QStringLiteral("Shared playback snapshot requested: session=") +
                     context->sessionId + QStringLiteral(", token=") + QString::number(attempt) +
                     QStringLiteral(", purpose=") + fetch->purpose +
                     QStringLiteral(", knownQueueRevision=") + storeNumber(knownQueueRevision) +
                     QStringLiteral(", knownQueueCount=") +
                     (knownQueue ? QString::number(knownQueue->size()) : QStringLiteral("null")) +
                     QStringLiteral(", queueWindow=") + storeNumber(window) +
                     QStringLiteral(", currentRevision=") +
                     (m_current ? QString::number(m_current->revision) : QStringLiteral("null")),
                 coordinatorTag());
    // A reference of its own keeps the backend alive while the request is suspended, even if the
    // context lets go of it.
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    ShareSnapshotResponse response;
    std::exception_ptr failure;
    try {
        response = co_await api->getSnapshot(context->sessionId, knownQueueRevision, window,
                                             fetch->transfer.get());
    } catch (...) {
        failure = std::current_exception();
    }
    // The log needs ctx and is skipped once that is gone. Freeing the flight and failing the
    // waiters happen regardless.
    if (failure) {
        if (self) {
            ctx->log().w(QStringLiteral("Shared playback snapshot failed: session=") +
                             context->sessionId + QStringLiteral(", token=") +
                             QString::number(attempt) + QStringLiteral(", purpose=") +
                             fetch->purpose + QStringLiteral(", knownQueueRevision=") +
                             storeNumber(knownQueueRevision) + QStringLiteral(", ") +
                             fetch->transfer->describe() + QStringLiteral(", error=") +
                             detail::coordinatorErrorText(failure),
                         coordinatorTag());
        }
        // The flight is freed before the waiters are failed, so a caller that retries as soon as
        // it wakes starts a new download instead of joining this failed one.
        settle();
        fetch->done.fail(failure);
        co_return;
    }
    settle();
    // The session attempt moved on during the download. The waiters still get the answer as a
    // success, but nothing of it is applied to the store.
    if (!self || !ctx->isCurrent(attempt, context)) {
        fetch->done.complete(response);
        co_return;
    }
    // From here on the store is changed. A throw from parsing, merging or applying is turned into
    // a failure of the fetch, so that the callers sharing it hear of it.
    try {
        // Stored before the snapshot is judged, so the version is kept even if apply then ignores
        // the snapshot as stale.
        setQueueOpsVersion(response.queueOpsVersion);
        // Refers into the object that response.snapshot holds. Both branches below may replace
        // that pointer, so it must not be read after them; the later code goes through snapshot.
        const PlaybackSnapshot &received = *response.snapshot;
        bool queueReused = false;
        // The backend left the queue out because the offered one is still right. With revision 7
        // offered and an answer of queueRevision 7 without a queue, the local copy is put in; with
        // queueRevision 8 this branch is skipped and the merge is tried.
        if (!received.queue && knownQueueRevision &&
            received.queueRevision == *knownQueueRevision) {
            response.snapshot =
                std::make_shared<const PlaybackSnapshot>(received.copyWith(knownQueue));
            queueReused = true;
        } else if (std::optional<PlaybackSnapshot> merged =
                       mergeQueueWindow(*ctx, context, response)) {
            response.snapshot = std::make_shared<const PlaybackSnapshot>(std::move(*merged));
        }
        const PlaybackSnapshotPtr snapshot = response.snapshot;
        // This participant's context still says host, but the session has a newer generation, for
        // example context 3 and snapshot 4. The snapshot is not applied under the outdated
        // context; the host role is dealt with first.
        if (context->capabilities.isHost && snapshot->generation > context->generation) {
            co_await ctx->invalidateReplacedHost(context, snapshot->generation,
                                                 QStringLiteral("snapshot"));
            // After the wait above only fetch and response are used, both held by this coroutine,
            // so it does not matter whether ctx is still there.
            fetch->done.complete(response);
            co_return;
        }
        ctx->log().i(
            QStringLiteral("Shared playback snapshot received: session=") + context->sessionId +
                QStringLiteral(", purpose=") + fetch->purpose + QStringLiteral(", status=") +
                valueName(response.status) + QStringLiteral(", generation=") +
                QString::number(snapshot->generation) + QStringLiteral(", revision=") +
                QString::number(snapshot->revision) + QStringLiteral(", queueRevision=") +
                QString::number(snapshot->queueRevision) + QStringLiteral(", queueReused=") +
                (queueReused ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(", queueCount=") + storeQueueCount(*snapshot) +
                QStringLiteral(", queueOffset=") + QString::number(snapshot->queueOffset) +
                QStringLiteral(", queueTotal=") + storeNumber(snapshot->queueTotal) +
                QStringLiteral(", ") + fetch->transfer->describe(),
            coordinatorTag());
        settleReceived(*ctx, attempt, response, submittingAtStart);
    } catch (...) {
        fetch->done.fail(std::current_exception());
        co_return;
    }
    // Completed last, so a caller that resumes from fetch finds the store already updated by this
    // answer.
    fetch->done.complete(response);
}

// A downloaded snapshot is applied, replaces the host's volume state and
// settles the pending command by the statuses it came with; the session's
// status decides what is shown.
void SnapshotStore::settleReceived(SharedPlaybackRoleContext &ctx, quint64 attempt,
                                   const ShareSnapshotResponse &response,
                                   const std::optional<QString> &submittingAtStart) {
    const PlaybackSnapshotPtr snapshot = response.snapshot;
    // Readiness is not emitted by apply here, because the session's status below decides what is
    // shown. apply may also ignore the snapshot as stale; the steps that follow run all the same.
    apply(ctx, *snapshot, attempt, response.requiresHostObservation, false);
    ctx.resetHostVolume();
    // Comes after apply, which may already have cleared the pending command when the snapshot
    // names it as its source. Any outcome other than none suppresses the readiness below.
    const bool hadPendingCommand =
        ctx.commands().reconcileStatuses(ctx, response.commands, submittingAtStart) !=
        CommandLedger::StatusOutcome::none;
    switch (response.status) {
    case SharedPlaybackSessionStatus::waitingForHost:
        ctx.emitState(SharedPlaybackUiStatus::hostUnavailable,
                      QStringLiteral("snapshot_status: waitingForHost generation=") +
                          QString::number(snapshot->generation) + QStringLiteral(" revision=") +
                          QString::number(snapshot->revision));
        break;
    case SharedPlaybackSessionStatus::active:
        if (!hadPendingCommand) {
            // The applied snapshot is preferred to the downloaded one: if the channel brought
            // revision 12 while revision 11 was being downloaded, apply kept 12 and that is the
            // one to show. The downloaded one serves when nothing is applied.
            ctx.emitSnapshotReadiness(m_current ? m_current : snapshot, std::nullopt,
                                      response.requiresHostObservation);
        }
        break;
    // Nothing is emitted here for a closed session.
    case SharedPlaybackSessionStatus::closed:
        break;
    }
}

// Hands out a reference to the store's own pointer, which changes with each applied snapshot. Code
// that needs one fixed snapshot across a wait must copy the pointer.
const PlaybackSnapshotPtr &SharedPlaybackRoleContext::appliedSnapshot() {
    return snapshots().current();
}

// Answers 0 when there is neither an applied snapshot nor a context.
qint64 SnapshotStore::generationOr(const ShareSessionContextPtr &context) const {
    if (m_current) {
        return m_current->generation;
    }
    return context ? context->generation : 0;
}

QString SnapshotStore::revisionText() const {
    return m_current ? QString::number(m_current->revision) : QStringLiteral("null");
}

// Rejoining the same session keeps its pages, so the next download can offer a complete queue as
// known. The applied snapshot is dropped in either case, so the first one after the join is not
// measured against an old revision.
void SnapshotStore::join(const ShareSessionContextPtr &context) {
    if (m_pages && m_pages->sessionId() != context->sessionId) {
        replacePages(nullptr);
    }
    m_current.reset();
}

void SnapshotStore::leave() {
    m_current.reset();
    replacePages(nullptr);
}

// Throws when no session is joined, and rethrows a failed download to the caller after reporting
// it.
QCoro::Task<void> SnapshotStore::refresh(SharedPlaybackRoleContext *ctx, bool forceQueue) {
    QPointer<QObject> self(ctx->lifetime());
    const ShareSessionContextPtr context = ctx->sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    // Taken before the wait, so that a failure arriving after the session attempt has changed can
    // be recognised and is not shown as a problem of the new one.
    const quint64 token = ctx->sessionAttempt();
    ctx->log().i(QStringLiteral("Shared playback manual snapshot refresh started: session=") +
                     context->sessionId + QStringLiteral(", generation=") +
                     QString::number(context->generation) + QStringLiteral(", revision=") +
                     revisionText(),
                 coordinatorTag());
    if (forceQueue) {
        ctx->emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("local_queue_missing"));
    }
    const std::exception_ptr failure =
        (co_await tryFetch(ctx, token, forceQueue, QStringLiteral("snapshot refresh"))).failure;
    if (failure) {
        // A failure of an outdated attempt is not reported to the state, but the caller still gets
        // it.
        if (self && ctx->isCurrent(token, context)) {
            ctx->syncFailed(QStringLiteral("snapshot_refresh"), failure, context);
        }
        std::rethrow_exception(failure);
    }
    if (!self) {
        co_return;
    }
    ctx->log().i(QStringLiteral("Shared playback manual snapshot refresh completed: session=") +
                     context->sessionId + QStringLiteral(", status=") +
                     valueName(ctx->session().status()) + QStringLiteral(", generation=") +
                     QString::number(generationOr(ctx->sessionContext())) +
                     QStringLiteral(", revision=") + revisionText(),
                 coordinatorTag());
}

// A caller that joins a running download gets that download as it was started: its own forceQueue
// and purpose have no effect.
QCoro::Task<ShareSnapshotResponse> SnapshotStore::fetch(SharedPlaybackRoleContext *ctx,
                                                        quint64 attempt, bool forceQueue,
                                                        QString purpose) {
    if (m_fetch && m_fetch->token == attempt) {
        // Copied out of m_fetch, because endFetch resets that member before the completion fires.
        const utils::SharedCompletion<ShareSnapshotResponse> done = m_fetch->done;
        ShareSnapshotResponse shared = co_await done.waitAsync();
        co_return shared;
    }
    if (m_fetch) {
        // The member is emptied before the abort, so anything the abort sets off no longer finds
        // the old download as the running one.
        const std::shared_ptr<Fetch> older = std::exchange(m_fetch, nullptr);
        abortFetch(*ctx, older);
    }
    const ShareSessionContextPtr context = ctx->sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    auto started = std::make_shared<Fetch>();
    started->token = attempt;
    started->purpose = purpose;
    started->transfer = std::make_shared<SharedPlaybackTransfer>(purpose, ctx->scheduler());
    // Set before the spawn: a QCoro task starts running at once, and if it ended without
    // suspending, endFetch would find nothing to clear and the finished download would then be
    // stored as the running one.
    m_fetch = started;
    const utils::SharedCompletion<ShareSnapshotResponse> done = started->done;
    utils::spawn(download(ctx, attempt, context, started, forceQueue));
    ShareSnapshotResponse response = co_await done.waitAsync();
    co_return response;
}

// Turns the exception into a value, so a caller can wait for further work in its failure path; C++
// does not allow co_await inside a catch handler. The answer itself is dropped, since its effects
// are already in the store.
QCoro::Task<SnapshotStore::Fetched> SnapshotStore::tryFetch(SharedPlaybackRoleContext *ctx,
                                                            quint64 attempt, bool forceQueue,
                                                            QString purpose) {
    try {
        (void)co_await fetch(ctx, attempt, forceQueue, std::move(purpose));
    } catch (...) {
        co_return Fetched{std::current_exception()};
    }
    co_return Fetched{};
}

// Only signals the transfer. The waiters are failed by download when its request ends with this
// error, and clearing m_fetch is left to the caller. A fetch that is already completed is left
// alone.
void SnapshotStore::abortFetch(SharedPlaybackRoleContext &ctx,
                               const std::shared_ptr<Fetch> &fetch) {
    if (!fetch || fetch->done.isCompleted() || !fetch->transfer) {
        return;
    }
    // Names both attempts, for example token=4 and localToken=5, so the log shows which one
    // replaced which.
    fetch->transfer->abort(std::make_exception_ptr(SharedPlaybackStateError(
        (QStringLiteral("Shared playback ") + fetch->purpose +
         QStringLiteral(" superseded: token=") + QString::number(fetch->token) +
         QStringLiteral(", localToken=") + QString::number(ctx.sessionAttempt()))
            .toStdString())));
}

// Paging is cancelled even when no snapshot download is running.
void SnapshotStore::abortFetches(SharedPlaybackRoleContext &ctx, const QString &reason) {
    if (m_fetch) {
        const std::shared_ptr<Fetch> fetch = std::exchange(m_fetch, nullptr);
        abortFetch(ctx, fetch);
    }
    cancelPaging(reason);
}

void SnapshotStore::endFetch(SharedPlaybackRoleContext &ctx, const std::shared_ptr<Fetch> &fetch) {
    retire(fetch->transfer, ctx.lifetime());
    // An aborted download can end after its successor has been stored. Without this comparison it
    // would clear the newer one, and the next caller would start a second download beside it.
    if (m_fetch == fetch) {
        m_fetch.reset();
    }
}

// Checks run from the outside in: session and attempt, the context's generation, then the applied
// snapshot. With generation 3 revision 10 applied, 3/11 and 4/1 are taken and 3/9 is ignored; 3/10
// counts only if it brings a queue the applied one lacks.
void SnapshotStore::apply(SharedPlaybackRoleContext &ctx, PlaybackSnapshot snapshot,
                          quint64 attempt, std::optional<bool> requiresHostObservation,
                          bool emitReadiness) {
    const ShareSessionContextPtr context = ctx.sessionContext();
    // The attempt is compared as well as the session id, because the same session can be joined
    // again and an answer to the earlier attempt must not count.
    if (!context || attempt != ctx.sessionAttempt() || snapshot.sessionId != context->sessionId) {
        ctx.log().w(QStringLiteral("Shared playback snapshot ignored: reason=context_mismatch, "
                                   "snapshotSession=") +
                        snapshot.sessionId + QStringLiteral(", activeSession=") +
                        (context ? context->sessionId : QStringLiteral("null")) +
                        QStringLiteral(", token=") + QString::number(attempt) +
                        QStringLiteral(", localToken=") + QString::number(ctx.sessionAttempt()),
                    coordinatorTag());
        return;
    }
    // Needed besides the comparison with the applied snapshot: right after a join nothing is
    // applied yet, and only the context can show that a generation is outdated.
    if (snapshot.generation < context->generation) {
        ctx.log().w(QStringLiteral("Shared playback snapshot ignored: reason=stale_generation, "
                                   "snapshotGeneration=") +
                        QString::number(snapshot.generation) +
                        QStringLiteral(", contextGeneration=") +
                        QString::number(context->generation),
                    coordinatorTag());
        return;
    }
    // Must stand before the stale check, which rejects an equal revision and would lose the queue.
    // All three numbers have to match, so the queue belongs to exactly the state already held.
    if (m_current && m_current->generation == snapshot.generation &&
        m_current->revision == snapshot.revision &&
        m_current->queueRevision == snapshot.queueRevision && snapshot.queue && !m_current->queue) {
        setCurrent(m_current->withQueueOf(snapshot));
        rememberQueue(*m_current);
        logApplied(ctx, QStringLiteral("Shared playback equal-revision snapshot enriched queue"),
                   *context, *m_current);
        if (emitReadiness) {
            ctx.emitSnapshotReadiness(m_current, std::nullopt, requiresHostObservation);
        }
        // The newly gained queue may be only a window of a longer one, so paging is considered
        // here just as after a newer snapshot.
        ensurePaging(ctx, context, attempt);
        return;
    }
    // Generation outranks revision: 4/1 replaces 3/90, because revisions are compared only within
    // one generation.
    if (m_current && (snapshot.generation < m_current->generation ||
                      (snapshot.generation == m_current->generation &&
                       snapshot.revision <= m_current->revision))) {
        // Expected on every song change (the channel repeats what was
        // applied): information, not a warning.
        ctx.log().i(QStringLiteral("Shared playback snapshot ignored: reason=stale_revision, "
                                   "snapshotGeneration=") +
                        QString::number(snapshot.generation) +
                        QStringLiteral(", snapshotRevision=") + QString::number(snapshot.revision) +
                        QStringLiteral(", currentGeneration=") +
                        QString::number(m_current->generation) +
                        QStringLiteral(", currentRevision=") + QString::number(m_current->revision),
                    coordinatorTag());
        return;
    }
    take(ctx, std::move(snapshot), context, attempt, requiresHostObservation, emitReadiness);
}

// A newer snapshot: applied, with the queue it lacks taken from what is
// loaded; a listener whose current track is outside the loaded window asks
// for the window around it.
void SnapshotStore::take(SharedPlaybackRoleContext &ctx, PlaybackSnapshot snapshot,
                         const ShareSessionContextPtr &context, quint64 attempt,
                         std::optional<bool> requiresHostObservation, bool emitReadiness) {
    // Filled in before setCurrent, because an applied snapshot is shared as const and cannot be
    // completed afterwards.
    if (!snapshot.queue) {
        snapshot = withLoadedQueue(std::move(snapshot));
    }
    setCurrent(std::move(snapshot));
    // Holds this snapshot for the rest of the method, even if one of the calls below leads to
    // another being applied.
    const PlaybackSnapshotPtr applied = m_current;
    rememberQueue(*applied);
    CommandLedger &commands = ctx.commands();
    // The snapshot names the pending command as its source, so the command has taken effect. It is
    // cleared before readiness is emitted, so that listeners do not see it as still pending.
    if (commands.pending() && applied->sourceCommandId == commands.pending()->commandId) {
        commands.clear();
    }
    logApplied(ctx, QStringLiteral("Shared playback snapshot applied"), *context, *applied);
    if (isQueueWindowMiss(*applied)) {
        ctx.log().w(QStringLiteral("Shared playback current track is outside the loaded queue; "
                                   "requesting its window: session=") +
                        context->sessionId + QStringLiteral(", revision=") +
                        QString::number(applied->revision) + QStringLiteral(", queueRevision=") +
                        QString::number(applied->queueRevision) + QStringLiteral(", track=") +
                        applied->currentTrackInstanceId.value_or(QStringLiteral("null")) +
                        QStringLiteral(", loaded=") + QString::number(m_pages->loaded()) +
                        QLatin1Char('/') + QString::number(m_pages->count()),
                    coordinatorTag());
        if (emitReadiness) {
            ctx.emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("queue_window_miss"));
        }
        // Ends here without readiness or ordinary paging, since the track to be played is not
        // among the loaded items; the window around it is fetched first.
        recoverQueueWindow(ctx, context, attempt);
        return;
    }
    if (emitReadiness) {
        ctx.emitSnapshotReadiness(applied, std::nullopt, requiresHostObservation);
    }
    ensurePaging(ctx, context, attempt);
}

void SnapshotStore::logApplied(SharedPlaybackRoleContext &ctx, const QString &what,
                               const ShareSessionContext &context,
                               const PlaybackSnapshot &applied) {
    ctx.log().i(
        what + QStringLiteral(": session=") + context.sessionId + QStringLiteral(", generation=") +
            QString::number(applied.generation) + QStringLiteral(", revision=") +
            QString::number(applied.revision) + QStringLiteral(", queueRevision=") +
            QString::number(applied.queueRevision) + QStringLiteral(", track=") +
            applied.currentTrackInstanceId.value_or(QStringLiteral("null")) +
            QStringLiteral(", state=") + applied.playerState + QStringLiteral(", sourceCommand=") +
            applied.sourceCommandId.value_or(QStringLiteral("null")) +
            QStringLiteral(", queueCount=") + storeQueueCount(applied) +
            QStringLiteral(", queueOffset=") + QString::number(applied.queueOffset) +
            QStringLiteral(", queueTotal=") + storeNumber(applied.queueTotal),
        coordinatorTag());
}

// The event is a reference, and nothing reads it after a wait; a change that does must copy it
// first. The same goes for ctx, which is not guarded by a QPointer here.
QCoro::Task<void> SnapshotStore::receiveCommitted(SharedPlaybackRoleContext *ctx,
                                                  const SharedPlaybackRealtimeEvent &event,
                                                  quint64 attempt) {
    // Checked only within the same generation, since revisions of different generations cannot be
    // compared. On a gap the payload is not used at all, and the download supplies the state
    // instead.
    if (m_current && event.generation == m_current->generation &&
        skipsRevisions(m_current->revision, event.revision)) {
        ctx->emitState(SharedPlaybackUiStatus::recovering);
        // The queue is not forced: a complete one held here can still be offered and, if
        // unchanged, need not be sent again.
        co_await fetch(ctx, attempt, false, QStringLiteral("snapshot"));
        co_return;
    }
    // A payload that is not an object is dropped without any change of state.
    if (!event.payload.is_object()) {
        co_return;
    }
    PlaybackSnapshot parsed = PlaybackSnapshot::fromJson(event.payload);
    std::optional<SharedQueueOps> ops;
    if (const auto member = event.payload.find("queueOps"); member != event.payload.end()) {
        ops = SharedQueueOps::fromJson(*member);
    }
    const ShareSessionContextPtr &context = ctx->sessionContext();
    // Runs before apply, so that take can complete a snapshot without a queue from the pages as
    // the change set left them. When the changes cannot be applied, the checks below decide
    // whether a queue has to be fetched.
    const bool opsApplied = applyQueueOps(*ctx, context, parsed, ops);
    if (opsApplied || !event.requiresQueueSnapshot(m_current.get())) {
        apply(*ctx, std::move(parsed), attempt);
        co_return;
    }
    const std::optional<PlaybackSnapshot> &inflight = ctx->host().inflightObservation();
    // The host's own observation still on its way holds the queue this commit lacks. It is used
    // only when generation matches and both revisions directly follow the applied ones, such as 10
    // to 11 and queue 4 to 5; otherwise the commit could belong to another change.
    if (context->capabilities.isHost && m_current && inflight && inflight->queue &&
        inflight->generation == parsed.generation &&
        isNextRevision(m_current->revision, parsed.revision) &&
        isNextRevision(m_current->queueRevision, parsed.queueRevision)) {
        ctx->log().i(QStringLiteral("Shared playback realtime queue hydrated from in-flight host "
                                    "observation: session=") +
                         context->sessionId + QStringLiteral(", revision=") +
                         QString::number(event.revision) + QStringLiteral(", queueRevision=") +
                         QString::number(parsed.queueRevision) + QStringLiteral(", queueCount=") +
                         QString::number(inflight->queue->size()),
                     coordinatorTag());
        // The queue comes from the observation and everything else from the commit, which saves
        // the host a download of a queue it has just sent.
        apply(*ctx, parsed.copyWith(inflight->queue), attempt);
        co_return;
    }
    ctx->log().w(
        QStringLiteral("Shared playback realtime queue gap detected: session=") +
            context->sessionId + QStringLiteral(", eventRevision=") +
            QString::number(event.revision) + QStringLiteral(", currentRevision=") +
            revisionText() + QStringLiteral(", currentQueueRevision=") +
            (m_current ? QString::number(m_current->queueRevision) : QStringLiteral("null")),
        coordinatorTag());
    ctx->emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("queue_revision_gap"));
    // Forced, unlike the fetch for skipped revisions: the queue held here is the part known to be
    // behind, so it is not offered as known.
    co_await fetch(ctx, attempt, true, QStringLiteral("snapshot"));
}

} // namespace lirva::app::shared_playback
