// The coordinator's authoritative snapshot: one fetch at a time per session
// attempt, acceptance by generation and revision, and the shared queue held
// whole (hosts, controllers) or as a window paged in the background
// (listeners).
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::shared_playback {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

namespace {

QString snapshotsNumber(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString snapshotsQueueCount(const PlaybackSnapshot &snapshot) {
    return snapshot.queue ? QString::number(snapshot.queue->size()) : QStringLiteral("null");
}

// Finds out whether an exception is an HTTP error, which is only possible by rethrowing it. The
// error must not be null, and `out` should arrive empty. The pointer returned refers to the
// contents of `out`, so it is valid only as long as that is; other exception types give null.
const SharedPlaybackHttpException *
snapshotsHttpError(const std::exception_ptr &error,
                   std::optional<SharedPlaybackHttpException> &out) {
    try {
        std::rethrow_exception(error);
    } catch (const SharedPlaybackHttpException &http) {
        out = http;
    } catch (...) {
    }
    return out ? &*out : nullptr;
}

} // namespace

// The state of one background paging run. It is shared between the coordinator, which may cancel
// it, and the coroutine that loads the pages.
struct SharedPlaybackCoordinator::QueuePageLoad {
    // The pages this run fills. They are compared by identity, so a run stops counting as current
    // once the coordinator holds a different object, even one with the same revision.
    std::shared_ptr<SharedQueuePages> pages;
    // The transfer of the page requested last; null until the first request and exchanged for each
    // page.
    std::shared_ptr<SharedPlaybackTransfer> transfer;
    bool cancelled = false;

    void cancel(const std::exception_ptr &error) {
        // Set before the abort, so that the loading coroutine already finds the run cancelled when
        // the abort wakes it.
        cancelled = true;
        if (transfer && !transfer->isFinished()) {
            transfer->abort(error);
        }
    }
};

// Fetches a snapshot on request and waits until it is in. A failure is both shown in the status
// and thrown to the caller.
QCoro::Task<void> SharedPlaybackCoordinator::refreshSnapshot(bool forceQueue) {
    QPointer<SharedPlaybackCoordinator> self(this);
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    // The attempt at the start identifies this refresh; after the fetch it shows whether a failure
    // still concerns the session in use.
    const quint64 token = m_session.attempt();
    m_logger.i(QStringLiteral("Shared playback manual snapshot refresh started: session=") +
                   context->sessionId + QStringLiteral(", generation=") +
                   QString::number(context->generation) + QStringLiteral(", revision=") +
                   snapshotRevisionText(),
               coordinatorTag());
    if (forceQueue) {
        emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("local_queue_missing"));
    }
    std::exception_ptr failure;
    try {
        (void)co_await fetchSnapshotSingleFlight(token, forceQueue,
                                                 QStringLiteral("snapshot refresh"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An outdated refresh must not change the status of the session that replaced it, so only
        // the exception is passed on in that case.
        if (self && isCurrent(token, context)) {
            syncFailed(QStringLiteral("snapshot_refresh"), failure, context);
        }
        std::rethrow_exception(failure);
    }
    // The log entry below reads members, so it is skipped when the coordinator did not survive the
    // fetch.
    if (!self) {
        co_return;
    }
    m_logger.i(QStringLiteral("Shared playback manual snapshot refresh completed: session=") +
                   context->sessionId + QStringLiteral(", status=") +
                   valueName(m_session.status()) + QStringLiteral(", generation=") +
                   QString::number(snapshotGeneration()) + QStringLiteral(", revision=") +
                   snapshotRevisionText(),
               coordinatorTag());
}

// Lets one snapshot fetch run at a time. Callers of the same attempt share the running one, while
// a fetch of another attempt is aborted and replaced.
QCoro::Task<ShareSnapshotResponse>
SharedPlaybackCoordinator::fetchSnapshotSingleFlight(quint64 attempt, bool forceQueue,
                                                     QString purpose) {
    // A caller that joins receives the result of the running fetch as it was started; its own
    // forceQueue and purpose have no effect.
    if (m_snapshotFetch && m_snapshotFetch->token == attempt) {
        // The completion is copied because m_snapshotFetch can be reset while this caller waits.
        const utils::SharedCompletion<ShareSnapshotResponse> done = m_snapshotFetch->done;
        ShareSnapshotResponse shared = co_await done.waitAsync();
        co_return shared;
    }
    if (m_snapshotFetch) {
        // The member is cleared before the abort, so whatever the abort sets off no longer finds
        // the old fetch registered as the current one.
        const std::shared_ptr<SnapshotFetch> older = m_snapshotFetch;
        m_snapshotFetch.reset();
        abortSnapshotFetch(older);
    }
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    auto fetch = std::make_shared<SnapshotFetch>();
    fetch->token = attempt;
    fetch->purpose = purpose;
    fetch->transfer = std::make_shared<SharedPlaybackTransfer>(purpose, m_scheduler);
    // Registered before the download is spawned, so that calls made from then on join this fetch.
    m_snapshotFetch = fetch;
    const utils::SharedCompletion<ShareSnapshotResponse> done = fetch->done;
    // The download runs as its own task and reports through the completion. All callers, the first
    // one included, wait on that and not on the download itself.
    utils::spawn(m_snapshots.download(this, attempt, context, fetch, forceQueue));
    ShareSnapshotResponse response = co_await done.waitAsync();
    co_return response;
}

// Stops a fetch that has been overtaken. Null, completed or transferless fetches are left alone.
// The error names both the fetch's token and the current one, which shows in a log which attempt
// replaced which.
void SharedPlaybackCoordinator::abortSnapshotFetch(const std::shared_ptr<SnapshotFetch> &fetch) {
    if (!fetch || fetch->done.isCompleted() || !fetch->transfer) {
        return;
    }
    fetch->transfer->abort(std::make_exception_ptr(SharedPlaybackStateError(
        (QStringLiteral("Shared playback ") + fetch->purpose +
         QStringLiteral(" superseded: token=") + QString::number(fetch->token) +
         QStringLiteral(", localToken=") + QString::number(m_session.attempt()))
            .toStdString())));
}

// Adds the queue window of a response to the loaded pages and returns the snapshot with the run of
// items around its current track. A result of nullopt means there is nothing to merge and the
// snapshot can be used as it came. The response must contain a snapshot, since it is read without
// a check.
std::optional<PlaybackSnapshot>
SharedPlaybackCoordinator::mergeQueueWindow(const ShareSessionContextPtr &context,
                                            const ShareSnapshotResponse &response) {
    const PlaybackSnapshot &snapshot = *response.snapshot;
    // A window of a different queue revision cannot be placed in this snapshot's queue, so it is
    // not merged.
    if (!response.queueWindow || !snapshot.queue ||
        response.queueWindow->queueRevision != snapshot.queueRevision) {
        return std::nullopt;
    }
    const SharedQueueWindow window = *response.queueWindow;
    const std::vector<SharedQueueItem> &items = *snapshot.queue;
    // A window that starts at 0 and holds the full count is the whole queue. With 80 items and a
    // count of 80 nothing needs merging; with 80 items and a count of 500 it is a real window.
    if (window.offset == 0 && window.count == qint64(items.size())) {
        return std::nullopt;
    }
    // The fallback for each failure below: the window exactly as received, with its own offset and
    // total, without help from pages loaded earlier.
    const PlaybackSnapshot asSent = snapshot.withQueue(items, window.offset, window.count);
    // Starts over with empty pages for this revision and installs them, which also stops paging
    // into the old ones. If no empty pages can be made for this count, it returns null and the
    // installed pages stay as they are.
    const auto freshPages = [this, &context, &snapshot, &window]() {
        std::shared_ptr<SharedQueuePages> pages =
            SharedQueuePages::empty(window.count, snapshot.queueRevision, context->sessionId);
        if (pages) {
            replaceQueuePages(pages);
        }
        return pages;
    };
    std::shared_ptr<SharedQueuePages> pages = m_snapshots.pages();
    // Loaded pages are reused only if session, revision and count all agree; otherwise their
    // positions would not mean the same items.
    if (!pages || pages->sessionId() != context->sessionId ||
        pages->queueRevision() != snapshot.queueRevision || pages->count() != window.count) {
        pages = freshPages();
    }
    if (!pages) {
        m_logger.w(QStringLiteral("Shared playback queue window refused: session=") +
                       context->sessionId + QStringLiteral(", queueRevision=") +
                       QString::number(window.queueRevision) + QStringLiteral(", count=") +
                       QString::number(window.count),
                   coordinatorTag());
        return asSent;
    }
    // A refused merge means that the loaded pages and the new window disagree. The window is the
    // newer answer, so the pages are thrown away and the merge is tried once more on empty ones.
    if (!pages->merge(window.offset, items)) {
        m_logger.w(QStringLiteral("Shared playback queue window contradicts loaded pages; "
                                  "discarding them: session=") +
                       context->sessionId + QStringLiteral(", queueRevision=") +
                       QString::number(window.queueRevision) + QStringLiteral(", offset=") +
                       QString::number(window.offset) + QStringLiteral(", count=") +
                       QString::number(window.count),
                   coordinatorTag());
        pages = freshPages();
        if (!pages || !pages->merge(window.offset, items)) {
            return asSent;
        }
    }
    // The window may join pages loaded before, so the run can be larger than the window just
    // received.
    const std::optional<SharedQueuePages::Run> run =
        pages->runAround(snapshot.currentTrackInstanceId);
    if (!run) {
        return asSent;
    }
    // The total is given only for a partial run. If the run holds 300 items from offset 100 in a
    // queue of 500, the snapshot gets offset 100 and total 500; if it holds all 500, the total is
    // nullopt.
    return snapshot.withQueue(*run->items, run->offset,
                              qint64(run->items->size()) == pages->count()
                                  ? std::nullopt
                                  : std::optional<qint64>(pages->count()));
}

// The gate through which a snapshot becomes the current one. It must belong to this session and
// attempt and be newer than what is held, except that an equal one may supply a missing queue.
// Afterwards the queue is completed from what is loaded, the pending command is settled, and
// status and paging follow.
void SharedPlaybackCoordinator::applySnapshot(PlaybackSnapshot snapshot, quint64 attempt,
                                              std::optional<bool> requiresHostObservation,
                                              bool emitReadiness) {
    const ShareSessionContextPtr context = m_session.context();
    if (!context || attempt != m_session.attempt() || snapshot.sessionId != context->sessionId) {
        m_logger.w(QStringLiteral("Shared playback snapshot ignored: reason=context_mismatch, "
                                  "snapshotSession=") +
                       snapshot.sessionId + QStringLiteral(", activeSession=") +
                       (context ? context->sessionId : QStringLiteral("null")) +
                       QStringLiteral(", token=") + QString::number(attempt) +
                       QStringLiteral(", localToken=") + QString::number(m_session.attempt()),
                   coordinatorTag());
        return;
    }
    // The context's generation is the lower bound. A snapshot below it comes from before the
    // latest resume or takeover, even if no snapshot is held yet to compare it with.
    if (snapshot.generation < context->generation) {
        m_logger.w(QStringLiteral("Shared playback snapshot ignored: reason=stale_generation, "
                                  "snapshotGeneration=") +
                       QString::number(snapshot.generation) +
                       QStringLiteral(", contextGeneration=") +
                       QString::number(context->generation),
                   coordinatorTag());
        return;
    }
    // The same revision again, but this time with the queue that the current snapshot lacks. This
    // must come before the staleness check, which would reject it for not being newer.
    if (m_snapshots.current() && m_snapshots.current()->generation == snapshot.generation &&
        m_snapshots.current()->revision == snapshot.revision &&
        m_snapshots.current()->queueRevision == snapshot.queueRevision && snapshot.queue &&
        !m_snapshots.current()->queue) {
        // Only the queue is taken from the new snapshot; the rest of the current one is kept.
        m_snapshots.setCurrent(m_snapshots.current()->withQueueOf(snapshot));
        rememberQueue(*m_snapshots.current());
        m_logger.i(
            QStringLiteral("Shared playback equal-revision snapshot enriched queue: "
                           "session=") +
                context->sessionId + QStringLiteral(", generation=") +
                QString::number(m_snapshots.current()->generation) + QStringLiteral(", revision=") +
                QString::number(m_snapshots.current()->revision) +
                QStringLiteral(", queueRevision=") +
                QString::number(m_snapshots.current()->queueRevision) +
                QStringLiteral(", queueCount=") + snapshotsQueueCount(*m_snapshots.current()) +
                QStringLiteral(", queueOffset=") +
                QString::number(m_snapshots.current()->queueOffset) +
                QStringLiteral(", queueTotal=") +
                snapshotsNumber(m_snapshots.current()->queueTotal),
            coordinatorTag());
        if (emitReadiness) {
            emitSnapshotReadiness(m_snapshots.current(), std::nullopt, requiresHostObservation);
        }
        ensureQueuePaging(context, attempt);
        return;
    }
    // Generation counts before revision. With generation 3, revision 12 held, (3, 13) and (4, 1)
    // are applied, while (3, 12) and (2, 99) are ignored.
    if (m_snapshots.current() && (snapshot.generation < m_snapshots.current()->generation ||
                                  (snapshot.generation == m_snapshots.current()->generation &&
                                   snapshot.revision <= m_snapshots.current()->revision))) {
        // Expected on every song change (the channel repeats what was
        // applied): information, not a warning.
        m_logger.i(QStringLiteral("Shared playback snapshot ignored: reason=stale_revision, "
                                  "snapshotGeneration=") +
                       QString::number(snapshot.generation) +
                       QStringLiteral(", snapshotRevision=") + QString::number(snapshot.revision) +
                       QStringLiteral(", currentGeneration=") +
                       QString::number(m_snapshots.current()->generation) +
                       QStringLiteral(", currentRevision=") +
                       QString::number(m_snapshots.current()->revision),
                   coordinatorTag());
        return;
    }
    // A snapshot may arrive without its queue when the queue has not changed. The loaded items are
    // then attached if their revision matches.
    if (!snapshot.queue) {
        snapshot = withLoadedQueue(std::move(snapshot), m_snapshots.current());
    }
    m_snapshots.setCurrent(std::move(snapshot));
    // Held separately because receivers of the signals below may cause another snapshot to become
    // current; the rest of this function keeps working with the one it applied.
    const PlaybackSnapshotPtr applied = m_snapshots.current();
    rememberQueue(*applied);
    // A snapshot that names the pending command as its source is that command's result. The
    // command is cleared before readiness is emitted, so the status is not derived with it still
    // pending.
    if (m_commands.pending() && applied->sourceCommandId == m_commands.pending()->commandId) {
        clearPendingCommand();
    }
    m_logger.i(QStringLiteral("Shared playback snapshot applied: session=") + context->sessionId +
                   QStringLiteral(", generation=") + QString::number(applied->generation) +
                   QStringLiteral(", revision=") + QString::number(applied->revision) +
                   QStringLiteral(", queueRevision=") + QString::number(applied->queueRevision) +
                   QStringLiteral(", track=") +
                   applied->currentTrackInstanceId.value_or(QStringLiteral("null")) +
                   QStringLiteral(", state=") + applied->playerState +
                   QStringLiteral(", sourceCommand=") +
                   applied->sourceCommandId.value_or(QStringLiteral("null")) +
                   QStringLiteral(", queueCount=") + snapshotsQueueCount(*applied) +
                   QStringLiteral(", queueOffset=") + QString::number(applied->queueOffset) +
                   QStringLiteral(", queueTotal=") + snapshotsNumber(applied->queueTotal),
               coordinatorTag());
    // Playback has moved to a track that is not among the loaded pages. Background paging would
    // reach it eventually, but the player needs it now, so a window around it is fetched first and
    // paging waits for that.
    if (isQueueWindowMiss(*applied)) {
        m_logger.w(QStringLiteral("Shared playback current track is outside the loaded queue; "
                                  "requesting its window: session=") +
                       context->sessionId + QStringLiteral(", revision=") +
                       QString::number(applied->revision) + QStringLiteral(", queueRevision=") +
                       QString::number(applied->queueRevision) + QStringLiteral(", track=") +
                       applied->currentTrackInstanceId.value_or(QStringLiteral("null")) +
                       QStringLiteral(", loaded=") +
                       QString::number(m_snapshots.pages()->loaded()) + QLatin1Char('/') +
                       QString::number(m_snapshots.pages()->count()),
                   coordinatorTag());
        // The flag silences only the status. The missing window is requested in either case.
        if (emitReadiness) {
            emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("queue_window_miss"));
        }
        recoverQueueWindow(context, attempt);
        return;
    }
    if (emitReadiness) {
        emitSnapshotReadiness(applied, std::nullopt, requiresHostObservation);
    }
    ensureQueuePaging(context, attempt);
}

// Completes a snapshot that came without a queue, first from the loaded pages and otherwise from
// the previous snapshot. An equal queue revision is what makes the items reusable; if nothing
// fits, the snapshot is returned without a queue.
PlaybackSnapshot
SharedPlaybackCoordinator::withLoadedQueue(PlaybackSnapshot snapshot,
                                           const PlaybackSnapshotPtr &previous) const {
    if (m_snapshots.pages() && m_snapshots.pages()->sessionId() == snapshot.sessionId &&
        m_snapshots.pages()->queueRevision() == snapshot.queueRevision) {
        const std::optional<SharedQueuePages::Run> run =
            m_snapshots.pages()->runAround(snapshot.currentTrackInstanceId);
        // The pages fit but do not contain the current track. The queue is left out on purpose of
        // detection: isQueueWindowMiss recognises exactly this state, and falling back to the
        // previous snapshot would hide it.
        if (!run) {
            return snapshot;
        }
        // As in mergeQueueWindow, the total is given only while the run is shorter than the queue.
        return snapshot.withQueue(*run->items, run->offset,
                                  qint64(run->items->size()) == m_snapshots.pages()->count()
                                      ? std::nullopt
                                      : std::optional<qint64>(m_snapshots.pages()->count()));
    }
    if (previous && previous->queue && previous->queueRevision == snapshot.queueRevision) {
        return snapshot.withQueueOf(*previous);
    }
    return snapshot;
}

// Keeps a whole queue as complete pages, so that later snapshots without a queue, and queue
// operations, have something to build on. A partial queue is ignored here because windows reach
// the pages through mergeQueueWindow.
void SharedPlaybackCoordinator::rememberQueue(const PlaybackSnapshot &snapshot) {
    if (!snapshot.hasCompleteQueue()) {
        return;
    }
    // Equivalent pages are kept as they are. Pages are compared by identity elsewhere, so
    // exchanging them without need would look like a change of queue.
    if (m_snapshots.pages() && m_snapshots.pages()->sessionId() == snapshot.sessionId &&
        m_snapshots.pages()->queueRevision() == snapshot.queueRevision &&
        m_snapshots.pages()->isComplete() &&
        m_snapshots.pages()->count() == qint64(snapshot.queue->size())) {
        return;
    }
    replaceQueuePages(SharedQueuePages::complete(
        std::make_shared<const std::vector<SharedQueueItem>>(*snapshot.queue),
        snapshot.queueRevision, snapshot.sessionId));
}

// Only pure listeners work with a window; a host or a participant who may control needs the whole
// queue. A null context gives false.
bool SharedPlaybackCoordinator::usesQueueWindow(const ShareSessionContextPtr &context) {
    return context && !context->capabilities.isHost && !context->capabilities.canControl;
}

// True when the pages belong to this queue revision but the snapshot still has no queue, which
// means its current track is not loaded yet. With complete pages there is nothing to fetch, so
// that is no miss. A true result also guarantees that pages exist, which the log entry in
// applySnapshot depends on.
bool SharedPlaybackCoordinator::isQueueWindowMiss(const PlaybackSnapshot &snapshot) const {
    return !snapshot.queue && snapshot.hasAuthoritativePlayback() && m_snapshots.pages() &&
           !m_snapshots.pages()->isComplete() &&
           m_snapshots.pages()->sessionId() == snapshot.sessionId &&
           m_snapshots.pages()->queueRevision() == snapshot.queueRevision;
}

void SharedPlaybackCoordinator::recoverQueueWindow(ShareSessionContextPtr context,
                                                   quint64 attempt) {
    utils::spawn(recoverQueueWindowTask(std::move(context), attempt));
}

// Fetches a snapshot with the queue forced, joining a fetch of the same attempt if one is running.
QCoro::Task<void> SharedPlaybackCoordinator::recoverQueueWindowTask(ShareSessionContextPtr context,
                                                                    quint64 attempt) {
    QPointer<SharedPlaybackCoordinator> self(this);
    if (!isCurrent(attempt, context)) {
        co_return;
    }
    std::exception_ptr failure;
    try {
        (void)co_await fetchSnapshotSingleFlight(attempt, true, QStringLiteral("queue window"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody awaits this task, so its failure ends here: it becomes a sync failure if the session
    // is still current and is dropped otherwise.
    if (failure && self && isCurrent(attempt, context)) {
        syncFailed(QStringLiteral("queue_window"), failure, context);
    }
}

// Starts background paging if it is needed and not already running, so it can be called after each
// applied snapshot.
void SharedPlaybackCoordinator::ensureQueuePaging(const ShareSessionContextPtr &context,
                                                  quint64 attempt) {
    // Nothing to do without pages, with complete ones, with those of another session, or for a
    // participant who gets the whole queue anyway.
    if (!m_snapshots.pages() || m_snapshots.pages()->isComplete() ||
        m_snapshots.pages()->sessionId() != context->sessionId || !usesQueueWindow(context)) {
        return;
    }
    // A run counts as the same only if it fills the very pages object that is installed now. A
    // cancelled run, or one for replaced pages, does not prevent a new one.
    if (m_queuePageLoad && !m_queuePageLoad->cancelled &&
        m_queuePageLoad->pages == m_snapshots.pages()) {
        return;
    }
    auto load = std::make_shared<QueuePageLoad>();
    load->pages = m_snapshots.pages();
    // Must be set before the run is spawned: the run regards itself as live only while this member
    // points to it.
    m_queuePageLoad = load;
    utils::spawn(loadQueuePages(context, attempt, load));
}

// Loads the missing parts of a queue one request at a time until the pages are complete, the run
// is overtaken, or loading fails for good.
QCoro::Task<void> SharedPlaybackCoordinator::loadQueuePages(ShareSessionContextPtr context,
                                                            quint64 attempt,
                                                            std::shared_ptr<QueuePageLoad> load) {
    QPointer<SharedPlaybackCoordinator> self(this);
    const std::shared_ptr<SharedQueuePages> pages = load->pages;
    // Decides after each wait whether this run may go on. The guarded pointer is tested first,
    // because the other conditions read members that do not exist once the coordinator is gone.
    const auto live = [&self, this, &load, &pages, &context, attempt]() {
        return self && !load->cancelled && m_queuePageLoad == load &&
               m_snapshots.pages() == pages && isCurrent(attempt, context);
    };
    // The scheduler and the backend are taken out of the coordinator up front, so the loop can
    // finish a wait without reaching through it.
    utils::Scheduler *const scheduler = &m_scheduler;
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    const qint64 startedMs = scheduler->monotonicMs();
    m_logger.i(QStringLiteral("Shared queue paging started: session=") + context->sessionId +
                   QStringLiteral(", queueRevision=") + QString::number(pages->queueRevision()) +
                   QStringLiteral(", loaded=") + QString::number(pages->loaded()) +
                   QLatin1Char('/') + QString::number(pages->count()) +
                   QStringLiteral(", pageSize=") + QString::number(SharedQueuePages::kPageSize),
               coordinatorTag());
    int requests = 0;
    qint64 bytes = 0;
    int failures = 0;
    while (live() && !pages->isComplete()) {
        // Read anew for each request, so that paging follows playback: after a change of song the
        // next gap is looked for from the new track.
        const std::optional<QString> current =
            m_snapshots.current() ? m_snapshots.current()->currentTrackInstanceId : std::nullopt;
        // If the current track is not among the loaded items, the search starts at the beginning
        // of the queue.
        const std::optional<SharedQueuePages::Gap> gap =
            pages->nextMissing(pages->indexOf(current).value_or(0));
        if (!gap) {
            break;
        }
        auto transfer =
            std::make_shared<SharedPlaybackTransfer>(QStringLiteral("queue page"), *scheduler);
        // Published in the run so that cancelling it can abort the request that is under way.
        load->transfer = transfer;
        SharedQueuePage page;
        std::exception_ptr failure;
        try {
            page = co_await api->getQueuePage(context->sessionId, pages->queueRevision(),
                                              gap->offset, gap->limit, transfer.get());
        } catch (...) {
            failure = std::current_exception();
        }
        // Finished and handed over on success and failure alike. The handover needs the
        // coordinator and is skipped without it.
        transfer->finish();
        if (self) {
            retireTransfer(transfer);
        }
        // An abort caused by cancelling also arrives here as a failure; leaving now keeps it from
        // being counted or logged as one.
        if (!live()) {
            break;
        }
        if (failure) {
            std::optional<SharedPlaybackHttpException> http;
            // A conflict (409) or a resource that is gone (410) concerns the queue revision and
            // not this one request. Asking again would not help, so the pages are given up.
            if (snapshotsHttpError(failure, http) != nullptr &&
                (http->status() == 409 || http->status() == 410)) {
                discardQueuePages(context, attempt, pages, failure);
                break;
            }
            ++failures;
            m_logger.w(QStringLiteral("Shared queue page failed: session=") + context->sessionId +
                           QStringLiteral(", queueRevision=") +
                           QString::number(pages->queueRevision()) + QStringLiteral(", offset=") +
                           QString::number(gap->offset) + QStringLiteral(", limit=") +
                           QString::number(gap->limit) + QStringLiteral(", attempt=") +
                           QString::number(failures) + QStringLiteral(", ") + transfer->describe() +
                           QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
                       coordinatorTag());
            // The count covers failures in a row, since a merged page resets it. The first failure
            // waits 1 second and the second 2 seconds; the third ends the run. The pages loaded so
            // far stay, and the next applied snapshot can start a new run for them.
            if (failures >= 3) {
                break;
            }
            co_await scheduler->sleepAsync(qint64(failures) * 1'000);
            continue;
        }
        // The page must answer exactly the gap asked for, in the same revision and with the same
        // count. An empty page is refused because it would fill nothing and the loop would ask for
        // the same gap again. The merge comes last, so it only sees a page that passed the other
        // tests.
        if (page.queueRevision == pages->queueRevision() && page.count == pages->count() &&
            page.offset == gap->offset && !page.items.empty() &&
            pages->merge(page.offset, page.items)) {
            bytes += transfer->bytes();
            failures = 0;
            ++requests;
            continue;
        }
        // A page that does not fit shows that the backend's queue and the loaded one have parted.
        // The error describes the page received, for the log, and the pages are discarded.
        discardQueuePages(
            context, attempt, pages,
            std::make_exception_ptr(SharedPlaybackStateError(
                (QStringLiteral("page queueRevision=") + QString::number(page.queueRevision) +
                 QStringLiteral(" offset=") + QString::number(page.offset) +
                 QStringLiteral(" count=") + QString::number(page.count) +
                 QStringLiteral(" items=") + QString::number(page.items.size()) +
                 QStringLiteral(" does not continue the loaded queue"))
                    .toStdString())));
        break;
    }
    if (!self) {
        co_return;
    }
    // Tested again because the loop is also left by the breaks above, with pages that are
    // incomplete or no longer current.
    if (live() && pages->isComplete()) {
        m_logger.i(QStringLiteral("Shared queue paging completed: session=") + context->sessionId +
                       QStringLiteral(", queueRevision=") +
                       QString::number(pages->queueRevision()) + QStringLiteral(", count=") +
                       QString::number(pages->count()) + QStringLiteral(", requests=") +
                       QString::number(requests) + QStringLiteral(", bytes=") +
                       QString::number(bytes) + QStringLiteral(", durationMs=") +
                       QString::number(scheduler->monotonicMs() - startedMs),
                   coordinatorTag());
        exposeCompleteQueue(pages);
    }
    // Cleared only if it is still this run's entry; a newer run may have taken its place and must
    // stay registered.
    if (m_queuePageLoad == load) {
        m_queuePageLoad.reset();
    }
}

void SharedPlaybackCoordinator::retireTransfer(std::shared_ptr<SharedPlaybackTransfer> transfer) {
    m_snapshots.retire(std::move(transfer), this);
}

// Retires the fetch's transfer in any case, but frees the slot only if this fetch still holds it.
// One that was replaced must not remove its successor.
void SharedPlaybackCoordinator::endSnapshotFetch(const std::shared_ptr<SnapshotFetch> &fetch) {
    retireTransfer(fetch->transfer);
    if (m_snapshotFetch == fetch) {
        m_snapshotFetch.reset();
    }
}

// Passes the backend's command statuses to the ledger and reduces its answer to whether they had
// any effect.
bool SharedPlaybackCoordinator::reconcileCommandStatuses(
    const std::vector<ShareCommandStatus> &statuses,
    const std::optional<QString> &submittingAtStart) {
    return m_commands.reconcileStatuses(*this, statuses, submittingAtStart) !=
           CommandLedger::StatusOutcome::none;
}

// The number of queue items to ask for around the current track; nullopt asks for no window, which
// applies to hosts and controllers.
std::optional<qint64>
SharedPlaybackCoordinator::queueWindowFor(const ShareSessionContextPtr &context) const {
    return usesQueueWindow(context) ? std::optional<qint64>(kQueueWindow) : std::nullopt;
}

void SharedPlaybackCoordinator::cancelQueuePaging(const QString &reason) {
    const std::shared_ptr<QueuePageLoad> load = m_queuePageLoad;
    // Cleared before the run is cancelled: the abort may wake the loading coroutine at once, and
    // it must then find that it is no longer the current run.
    m_queuePageLoad.reset();
    if (load) {
        load->cancel(std::make_exception_ptr(SharedPlaybackStateError(
            (QStringLiteral("Shared queue paging stopped: ") + reason).toStdString())));
    }
}

// Gives up pages that cannot be continued and, where that makes sense, fetches the queue again.
void SharedPlaybackCoordinator::discardQueuePages(const ShareSessionContextPtr &context,
                                                  quint64 attempt,
                                                  const std::shared_ptr<SharedQueuePages> &pages,
                                                  const std::exception_ptr &reason) {
    m_logger.w(QStringLiteral("Shared queue pages discarded: session=") + pages->sessionId() +
                   QStringLiteral(", queueRevision=") + QString::number(pages->queueRevision()) +
                   QStringLiteral(", loaded=") + QString::number(pages->loaded()) +
                   QStringLiteral(", reason=") + detail::coordinatorErrorText(reason),
               coordinatorTag());
    // Pages that have been replaced in the meantime are only logged here; the newer ones are not
    // touched. Removing the installed pages also cancels the run that fills them.
    if (pages == m_snapshots.pages()) {
        replaceQueuePages(nullptr);
    }
    std::optional<SharedPlaybackHttpException> http;
    // For 410 no new fetch is started from here; the snapshot keeps whatever part of the queue it
    // has.
    if (snapshotsHttpError(reason, http) != nullptr && http->status() == 410) {
        return;
    }
    // Fetching again is useful only while the current snapshot still has this queue revision. Once
    // it has moved on, the items of the old revision are not needed.
    if (m_snapshots.current() && m_snapshots.current()->queueRevision == pages->queueRevision()) {
        recoverQueueWindow(context, attempt);
    }
}

// The one place in these methods where pages are exchanged, because a paging run is bound to its
// pages object and must end together with it. Null removes the pages.
void SharedPlaybackCoordinator::replaceQueuePages(std::shared_ptr<SharedQueuePages> pages) {
    if (pages == m_snapshots.pages()) {
        return;
    }
    // Installed before the check below, which compares the run's pages with the new ones. After a
    // change to null any run differs and is cancelled.
    m_snapshots.setPages(std::move(pages));
    if (m_queuePageLoad && m_queuePageLoad->pages != m_snapshots.pages()) {
        cancelQueuePaging(QStringLiteral("queue revision ") +
                          QString::number(m_queuePageLoad->pages->queueRevision()) +
                          QStringLiteral(" replaced"));
    }
}

// Exchanges the partial queue in the current snapshot for the whole one once paging is done.
void SharedPlaybackCoordinator::exposeCompleteQueue(
    const std::shared_ptr<SharedQueuePages> &pages) {
    const SharedQueuePages::Queue queue = pages->completeQueue();
    // The snapshot can have changed while pages were loading, so session and revision must still
    // match. One that already has its whole queue needs no further signal.
    if (!m_snapshots.current() || !queue ||
        m_snapshots.current()->sessionId != pages->sessionId() ||
        m_snapshots.current()->queueRevision != pages->queueRevision() ||
        m_snapshots.current()->hasCompleteQueue()) {
        return;
    }
    m_snapshots.setCurrent(m_snapshots.current()->copyWith(*queue));
    // Status and error are emitted unchanged. The purpose is the signal itself, which lets
    // receivers pick up the longer queue.
    emitState(m_session.status(), m_session.lastError());
}

// Brings the loaded pages to the snapshot's queue revision by means of operations. A result of
// false means the pages are unchanged and the queue has to be obtained in another way. It has to
// run before a snapshot without a queue is applied, because withLoadedQueue looks for pages that
// already have the new revision.
bool SharedPlaybackCoordinator::applyQueueOps(const ShareSessionContextPtr &context,
                                              const PlaybackSnapshot &snapshot,
                                              const std::optional<SharedQueueOps> &ops) {
    // The operations must link exactly the two revisions in question. Those leading from 41 to 42
    // are used only if the pages are at 41 and the snapshot is at 42; if one step was missed and
    // the pages are at 40, the result is false.
    if (!ops || !m_snapshots.pages() || !context ||
        m_snapshots.pages()->sessionId() != context->sessionId ||
        ops->queueRevision != snapshot.queueRevision ||
        ops->baseQueueRevision != m_snapshots.pages()->queueRevision()) {
        return false;
    }
    // Builds a new pages object and leaves the installed one as it is, so a refusal halfway
    // through does not leave a partly changed queue behind.
    std::shared_ptr<SharedQueuePages> next = m_snapshots.pages()->applyOps(*ops);
    if (!next) {
        m_logger.w(QStringLiteral("Shared playback queue ops do not apply; fetching the queue: "
                                  "session=") +
                       context->sessionId + QStringLiteral(", localQueueRevision=") +
                       QString::number(m_snapshots.pages()->queueRevision()) +
                       QStringLiteral(", baseQueueRevision=") +
                       QString::number(ops->baseQueueRevision) +
                       QStringLiteral(", queueRevision=") + QString::number(ops->queueRevision) +
                       QStringLiteral(", ops=") + QString::number(ops->ops.size()) +
                       QStringLiteral(", loaded=") + QString::number(m_snapshots.pages()->loaded()),
                   coordinatorTag());
        return false;
    }
    m_logger.i(QStringLiteral("Shared playback queue ops applied: session=") + context->sessionId +
                   QStringLiteral(", queueRevision=") +
                   QString::number(m_snapshots.pages()->queueRevision()) + QStringLiteral("->") +
                   QString::number(next->queueRevision()) + QStringLiteral(", ops=") +
                   QString::number(ops->ops.size()) + QStringLiteral(", inserted=") +
                   QString::number(ops->insertedCount()) + QStringLiteral(", count=") +
                   QString::number(next->count()) + QStringLiteral(", loaded=") +
                   QString::number(next->loaded()),
               coordinatorTag());
    // Also cancels a paging run for the old revision. The new pages may still have gaps, which a
    // later call of ensureQueuePaging fills.
    replaceQueuePages(std::move(next));
    return true;
}

} // namespace lirva::app::shared_playback
