// The snapshot store's queue: held whole (hosts, controllers) or as a window
// paged in the background (listeners), changed by the change sets the
// channel brings, and discarded when the backend's queue moved on.
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::shared_playback {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

namespace {

// `snapshot` with the loaded run of `pages` around its current track (and
// the whole queue's count when the run is not all of it); none when the
// current track is not loaded.
std::optional<PlaybackSnapshot> withRunAround(const PlaybackSnapshot &snapshot,
                                              SharedQueuePages &pages) {
    // The current track's instance id picks the run, so a snapshot that moves to a track in a page
    // not loaded yet finds none, and the caller decides what to show instead.
    const std::optional<SharedQueuePages::Run> run =
        pages.runAround(snapshot.currentTrackInstanceId);
    if (!run) {
        return std::nullopt;
    }
    // The count goes along only with a partial run: 200 loaded items of a queue of 1000 carry the
    // count 1000, while a run of all 1000 carries none.
    return snapshot.withQueue(*run->items, run->offset,
                              qint64(run->items->size()) == pages.count()
                                  ? std::nullopt
                                  : std::optional<qint64>(pages.count()));
}

} // namespace

// The paging of one queue's pages, cancelled when they are replaced.
struct SnapshotStore::PageLoad {
    // Compared by pointer with m_pages to tell whether this load still serves the queue in use.
    std::shared_ptr<SharedQueuePages> pages;
    // The request for the page being fetched, replaced for each page and null before the first
    // one.
    std::shared_ptr<SharedPlaybackTransfer> transfer;
    // Read by loadPages() after each wait, which is how a cancelled load comes to its end.
    bool cancelled = false;

    // The flag is set before the abort, so whatever the abort wakes already finds the load
    // cancelled.
    void cancel(const std::exception_ptr &error) {
        cancelled = true;
        if (transfer && !transfer->isFinished()) {
            transfer->abort(error);
        }
    }
};

// Only a context that can neither host nor control gets a window. Without a context the answer is
// none, the same as for a host.
std::optional<qint64> SnapshotStore::queueWindowFor(const ShareSessionContextPtr &context) {
    const bool listener =
        context && !context->capabilities.isHost && !context->capabilities.canControl;
    return listener ? std::optional<qint64>(kQueueWindow) : std::nullopt;
}

// Folds the window of a response into the loaded pages and returns the snapshot with the run
// around its current track, or with the window as sent when that fails. None means there is
// nothing to fold in: no window, no queue, a window of another revision, or one that is the whole
// queue. The response must hold a snapshot and the context must be set, as both are dereferenced
// at once.
std::optional<PlaybackSnapshot>
SnapshotStore::mergeQueueWindow(SharedPlaybackRoleContext &ctx,
                                const ShareSessionContextPtr &context,
                                const ShareSnapshotResponse &response) {
    const PlaybackSnapshot &snapshot = *response.snapshot;
    if (!response.queueWindow || !snapshot.queue ||
        response.queueWindow->queueRevision != snapshot.queueRevision) {
        return std::nullopt;
    }
    const SharedQueueWindow window = *response.queueWindow;
    const std::vector<SharedQueueItem> &items = *snapshot.queue;
    // Offset 0 and count 300 with 300 items is the whole queue, but the same items with count 1000
    // are only its start.
    if (window.offset == 0 && window.count == qint64(items.size())) {
        return std::nullopt;
    }
    const PlaybackSnapshot asSent = snapshot.withQueue(items, window.offset, window.count);
    // Installs empty pages for this revision, which also cancels the paging of the old ones. When
    // empty() refuses the count, the result is null and m_pages stays as it was.
    const auto freshPages = [this, &context, &snapshot, &window]() {
        std::shared_ptr<SharedQueuePages> pages =
            SharedQueuePages::empty(window.count, snapshot.queueRevision, context->sessionId);
        if (pages) {
            replacePages(pages);
        }
        return pages;
    };
    std::shared_ptr<SharedQueuePages> pages = m_pages;
    // An offset means the same track only within one session, revision and count, so pages that
    // differ in any of them cannot take the window.
    if (!pages || pages->sessionId() != context->sessionId ||
        pages->queueRevision() != snapshot.queueRevision || pages->count() != window.count) {
        pages = freshPages();
    }
    const QString where = QStringLiteral("session=") + context->sessionId +
                          QStringLiteral(", queueRevision=") +
                          QString::number(window.queueRevision);
    if (!pages) {
        ctx.log().w(QStringLiteral("Shared playback queue window refused: ") + where +
                        QStringLiteral(", count=") + QString::number(window.count),
                    coordinatorTag());
        return asSent;
    }
    // The merge changes the shared pages in place, so a load already running on them goes on and
    // asks only for what is still missing.
    if (!pages->merge(window.offset, items)) {
        ctx.log().w(QStringLiteral("Shared playback queue window contradicts loaded pages; "
                                   "discarding them: ") +
                        where + QStringLiteral(", offset=") + QString::number(window.offset) +
                        QStringLiteral(", count=") + QString::number(window.count),
                    coordinatorTag());
        // The window just received wins over the older pages: paging starts again from empty pages
        // that hold nothing but this window.
        pages = freshPages();
        if (!pages || !pages->merge(window.offset, items)) {
            return asSent;
        }
    }
    return withRunAround(snapshot, *pages).value_or(asSent);
}

// Gives a snapshot the queue already held for its revision. Matching pages decide alone: when they
// do not hold the current track, the snapshot comes back as it was, without trying the queue of
// the current snapshot.
PlaybackSnapshot SnapshotStore::withLoadedQueue(PlaybackSnapshot snapshot) const {
    if (m_pages && m_pages->sessionId() == snapshot.sessionId &&
        m_pages->queueRevision() == snapshot.queueRevision) {
        std::optional<PlaybackSnapshot> around = withRunAround(snapshot, *m_pages);
        return around ? std::move(*around) : snapshot;
    }
    if (m_current && m_current->queue && m_current->queueRevision == snapshot.queueRevision) {
        return snapshot.withQueueOf(*m_current);
    }
    return snapshot;
}

// Keeps a complete queue as pages, since applyQueueOps() needs pages as the base for later change
// sets. A partial queue is ignored.
void SnapshotStore::rememberQueue(const PlaybackSnapshot &snapshot) {
    if (!snapshot.hasCompleteQueue()) {
        return;
    }
    // Complete pages with the same session, revision and size are taken as equal without comparing
    // items, which saves a copy of the queue.
    if (m_pages && m_pages->sessionId() == snapshot.sessionId &&
        m_pages->queueRevision() == snapshot.queueRevision && m_pages->isComplete() &&
        m_pages->count() == qint64(snapshot.queue->size())) {
        return;
    }
    replacePages(SharedQueuePages::complete(
        std::make_shared<const std::vector<SharedQueueItem>>(*snapshot.queue),
        snapshot.queueRevision, snapshot.sessionId));
}

// Tells that playback moved to a track outside the loaded part: the queue is the right one, yet
// withLoadedQueue() found no run to attach. Complete pages are no miss, as there is nothing left
// to fetch for them.
bool SnapshotStore::isQueueWindowMiss(const PlaybackSnapshot &snapshot) const {
    return !snapshot.queue && snapshot.hasAuthoritativePlayback() && m_pages &&
           !m_pages->isComplete() && m_pages->sessionId() == snapshot.sessionId &&
           m_pages->queueRevision() == snapshot.queueRevision;
}

// Runs the fetch detached from the caller, which is why the task takes the context by value and
// not by reference.
void SnapshotStore::recoverQueueWindow(SharedPlaybackRoleContext &ctx,
                                       ShareSessionContextPtr context, quint64 attempt) {
    utils::spawn(recoverQueueWindowTask(&ctx, std::move(context), attempt));
}

QCoro::Task<void> SnapshotStore::recoverQueueWindowTask(SharedPlaybackRoleContext *ctx,
                                                        ShareSessionContextPtr context,
                                                        quint64 attempt) {
    // The context is a raw pointer here, so this guard has to be tested after the wait and before
    // the context is used again.
    QPointer<QObject> self(ctx->lifetime());
    if (!ctx->isCurrent(attempt, context)) {
        co_return;
    }
    const std::exception_ptr failure =
        (co_await tryFetch(ctx, attempt, true, QStringLiteral("queue window"))).failure;
    // A failure that arrives after the session or attempt changed is dropped, so it cannot mark
    // the new one as failed.
    if (failure && self && ctx->isCurrent(attempt, context)) {
        ctx->syncFailed(QStringLiteral("queue_window"), failure, context);
    }
}

// Starts loading the rest of a listener's queue. It can be called after each change of the pages,
// because a load already running for the same pages is left alone.
void SnapshotStore::ensurePaging(SharedPlaybackRoleContext &ctx,
                                 const ShareSessionContextPtr &context, quint64 attempt) {
    if (!m_pages || m_pages->isComplete() || m_pages->sessionId() != context->sessionId ||
        !queueWindowFor(context)) {
        return;
    }
    // A cancelled load, or one for pages since replaced, does not count as running.
    if (m_pageLoad && !m_pageLoad->cancelled && m_pageLoad->pages == m_pages) {
        return;
    }
    auto load = std::make_shared<PageLoad>();
    load->pages = m_pages;
    // Stored before the task is spawned: live() in loadPages() requires m_pageLoad to be this very
    // load, and the loop would otherwise end at its first check.
    m_pageLoad = load;
    utils::spawn(loadPages(&ctx, context, attempt, load));
}

// Fetches the missing parts one request at a time, merging each into the pages, until they are
// complete. It ends early when the load is cancelled or replaced, when the backend's queue no
// longer matches, or after three failures in a row.
QCoro::Task<void> SnapshotStore::loadPages(SharedPlaybackRoleContext *ctx,
                                           ShareSessionContextPtr context, quint64 attempt,
                                           std::shared_ptr<PageLoad> load) {
    QPointer<QObject> self(ctx->lifetime());
    const std::shared_ptr<SharedQueuePages> pages = load->pages;
    // The guard comes first because the other tests read the store and the context, which may be
    // gone once it is null.
    const auto live = [&self, this, ctx, &load, &pages, &context, attempt]() {
        return self && !load->cancelled && m_pageLoad == load && m_pages == pages &&
               ctx->isCurrent(attempt, context);
    };
    utils::Scheduler *const scheduler = &ctx->scheduler();
    // A shared pointer of its own keeps the backend alive while a request is waiting.
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    const qint64 startedMs = scheduler->monotonicMs();
    const QString where = QStringLiteral("session=") + context->sessionId +
                          QStringLiteral(", queueRevision=") +
                          QString::number(pages->queueRevision());
    ctx->log().i(QStringLiteral("Shared queue paging started: ") + where +
                     QStringLiteral(", loaded=") + QString::number(pages->loaded()) +
                     QLatin1Char('/') + QString::number(pages->count()) +
                     QStringLiteral(", pageSize=") + QString::number(SharedQueuePages::kPageSize),
                 coordinatorTag());
    int requests = 0;
    qint64 bytes = 0;
    int failures = 0;
    while (live() && !pages->isComplete()) {
        // Read anew for each page, so paging follows the listener when the current track changes
        // meanwhile.
        const std::optional<QString> current =
            m_current ? m_current->currentTrackInstanceId : std::nullopt;
        // The search starts at the current track, or at the head of the queue when that track is
        // not loaded.
        const std::optional<SharedQueuePages::Gap> gap =
            pages->nextMissing(pages->indexOf(current).value_or(0));
        if (!gap) {
            break;
        }
        auto transfer =
            std::make_shared<SharedPlaybackTransfer>(QStringLiteral("queue page"), *scheduler);
        // Published in the load before the request starts, so that cancel() can abort it.
        load->transfer = transfer;
        SharedQueuePage page;
        std::exception_ptr failure;
        // The exception is only stored here, because a coroutine cannot await inside a catch block
        // and the retry below has to sleep.
        try {
            page = co_await api->getQueuePage(context->sessionId, pages->queueRevision(),
                                              gap->offset, gap->limit, transfer.get());
        } catch (...) {
            failure = std::current_exception();
        }
        transfer->finish();
        if (self) {
            retire(transfer, ctx->lifetime());
        }
        // A page that arrives for a load no longer live is dropped without touching the pages.
        if (!live()) {
            break;
        }
        if (failure) {
            const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
            // These two answers are not retried: the pages are given up at once, and
            // discardPages() decides whether to fetch a new window.
            if (http && (http->status() == 409 || http->status() == 410)) {
                discardPages(*ctx, context, attempt, pages, failure);
                break;
            }
            ++failures;
            ctx->log().w(QStringLiteral("Shared queue page failed: ") + where +
                             QStringLiteral(", offset=") + QString::number(gap->offset) +
                             QStringLiteral(", limit=") + QString::number(gap->limit) +
                             QStringLiteral(", attempt=") + QString::number(failures) +
                             QStringLiteral(", ") + transfer->describe() +
                             QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
                         coordinatorTag());
            // The first failure waits 1 second and the second 2 seconds, and the third ends the
            // load. A merged page sets the count back to zero, so only failures in a row add up.
            if (failures >= 3) {
                break;
            }
            co_await scheduler->sleepAsync(qint64(failures) * 1'000);
            continue;
        }
        // A page must belong to the same queue and start exactly at the gap. An empty one is
        // refused as well, since it would leave the gap open and the loop would ask for it again
        // without end.
        if (page.queueRevision == pages->queueRevision() && page.count == pages->count() &&
            page.offset == gap->offset && !page.items.empty() &&
            pages->merge(page.offset, page.items)) {
            bytes += transfer->bytes();
            failures = 0;
            ++requests;
            continue;
        }
        discardPages(
            *ctx, context, attempt, pages,
            std::make_exception_ptr(SharedPlaybackStateError(
                (QStringLiteral("page queueRevision=") + QString::number(page.queueRevision) +
                 QStringLiteral(" offset=") + QString::number(page.offset) +
                 QStringLiteral(" count=") + QString::number(page.count) +
                 QStringLiteral(" items=") + QString::number(page.items.size()) +
                 QStringLiteral(" does not continue the loaded queue"))
                    .toStdString())));
        break;
    }
    // Past this point the store and the context are used, so a vanished owner ends the task here.
    if (!self) {
        co_return;
    }
    if (live() && pages->isComplete()) {
        ctx->log().i(QStringLiteral("Shared queue paging completed: ") + where +
                         QStringLiteral(", count=") + QString::number(pages->count()) +
                         QStringLiteral(", requests=") + QString::number(requests) +
                         QStringLiteral(", bytes=") + QString::number(bytes) +
                         QStringLiteral(", durationMs=") +
                         QString::number(scheduler->monotonicMs() - startedMs),
                     coordinatorTag());
        exposeCompleteQueue(*ctx, pages);
    }
    // A newer load may already have taken this place and must not be cleared by the old one.
    if (m_pageLoad == load) {
        m_pageLoad.reset();
    }
}

// The member is cleared before the abort, so code woken by it sees no load in progress. The task
// itself ends at its next live() check.
void SnapshotStore::cancelPaging(const QString &reason) {
    const std::shared_ptr<PageLoad> load = m_pageLoad;
    m_pageLoad.reset();
    if (load) {
        load->cancel(std::make_exception_ptr(SharedPlaybackStateError(
            (QStringLiteral("Shared queue paging stopped: ") + reason).toStdString())));
    }
}

// Gives up pages that no longer match the backend and asks for a new window where that can help.
// The caller must pass a pointer of its own, not m_pages itself, because the pages are still read
// after m_pages was reset.
void SnapshotStore::discardPages(SharedPlaybackRoleContext &ctx,
                                 const ShareSessionContextPtr &context, quint64 attempt,
                                 const std::shared_ptr<SharedQueuePages> &pages,
                                 const std::exception_ptr &reason) {
    ctx.log().w(QStringLiteral("Shared queue pages discarded: session=") + pages->sessionId() +
                    QStringLiteral(", queueRevision=") + QString::number(pages->queueRevision()) +
                    QStringLiteral(", loaded=") + QString::number(pages->loaded()) +
                    QStringLiteral(", reason=") + detail::coordinatorErrorText(reason),
                coordinatorTag());
    if (pages == m_pages) {
        replacePages(nullptr);
    }
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(reason);
    // After a 410 the pages are dropped without a new fetch.
    if (http && http->status() == 410) {
        return;
    }
    // When the current snapshot has already moved to another revision, these pages were outdated
    // anyway and need no recovery.
    if (m_current && m_current->queueRevision == pages->queueRevision()) {
        recoverQueueWindow(ctx, context, attempt);
    }
}

// Swaps the pages and stops the load that was filling the old ones, null included. Passing the
// same object changes nothing and lets its load continue.
void SnapshotStore::replacePages(std::shared_ptr<SharedQueuePages> pages) {
    if (pages == m_pages) {
        return;
    }
    m_pages = std::move(pages);
    if (m_pageLoad && m_pageLoad->pages != m_pages) {
        // The load still holds the old pages, so their revision can be read after the swap.
        cancelPaging(QStringLiteral("queue revision ") +
                     QString::number(m_pageLoad->pages->queueRevision()) +
                     QStringLiteral(" replaced"));
    }
}

// Puts the full queue in place of the partial run in the current snapshot and emits the state with
// its status and error unchanged. Nothing happens when the snapshot belongs to another session or
// revision, or is complete already.
void SnapshotStore::exposeCompleteQueue(SharedPlaybackRoleContext &ctx,
                                        const std::shared_ptr<SharedQueuePages> &pages) {
    const SharedQueuePages::Queue queue = pages->completeQueue();
    if (!m_current || !queue || m_current->sessionId != pages->sessionId() ||
        m_current->queueRevision != pages->queueRevision() || m_current->hasCompleteQueue()) {
        return;
    }
    setCurrent(m_current->copyWith(*queue));
    ctx.emitState(ctx.session().status(), ctx.session().lastError());
}

// Moves the pages to the snapshot's revision without a fetch. Pages at revision 7 accept ops from
// base 7 to 8 for a snapshot at 8, while pages at 6 do not. On false the pages are unchanged and
// the queue has to come from elsewhere.
bool SnapshotStore::applyQueueOps(SharedPlaybackRoleContext &ctx,
                                  const ShareSessionContextPtr &context,
                                  const PlaybackSnapshot &snapshot,
                                  const std::optional<SharedQueueOps> &ops) {
    if (!ops || !m_pages || !context || m_pages->sessionId() != context->sessionId ||
        ops->queueRevision != snapshot.queueRevision ||
        ops->baseQueueRevision != m_pages->queueRevision()) {
        return false;
    }
    // The result is a separate set of pages, so a failed change set leaves the loaded ones whole.
    std::shared_ptr<SharedQueuePages> next = m_pages->applyOps(*ops);
    const QString counts = QStringLiteral(", ops=") + QString::number(ops->ops.size());
    if (!next) {
        ctx.log().w(QStringLiteral("Shared playback queue ops do not apply; fetching the queue: "
                                   "session=") +
                        context->sessionId + QStringLiteral(", localQueueRevision=") +
                        QString::number(m_pages->queueRevision()) +
                        QStringLiteral(", baseQueueRevision=") +
                        QString::number(ops->baseQueueRevision) +
                        QStringLiteral(", queueRevision=") + QString::number(ops->queueRevision) +
                        counts + QStringLiteral(", loaded=") + QString::number(m_pages->loaded()),
                    coordinatorTag());
        return false;
    }
    ctx.log().i(QStringLiteral("Shared playback queue ops applied: session=") + context->sessionId +
                    QStringLiteral(", queueRevision=") + QString::number(m_pages->queueRevision()) +
                    QStringLiteral("->") + QString::number(next->queueRevision()) + counts +
                    QStringLiteral(", inserted=") + QString::number(ops->insertedCount()) +
                    QStringLiteral(", count=") + QString::number(next->count()) +
                    QStringLiteral(", loaded=") + QString::number(next->loaded()),
                coordinatorTag());
    // Moved only after the log has read both revisions. Paging of the old pages is cancelled here
    // and is not restarted by this method.
    replacePages(std::move(next));
    return true;
}

} // namespace lirva::app::shared_playback
