#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace lirva::app::shared_playback {

class SharedPlaybackRoleContext;
class SharedPlaybackTransfer;
class SharedQueuePages;
struct SharedPlaybackRealtimeEvent;
struct SharedQueueOps;

// What this participant holds of the session's playback: the last applied
// snapshot, the pages of a queue too long to come whole (paged in the
// background for listeners), whether the host may send its queue as a
// change set (the backend's version of those), and the finished downloads
// kept until the loop has left them. It downloads the snapshot (one
// download at a time per session attempt, shared by every caller), takes
// the committed ones the channel brings, and applies a snapshot when its
// generation and revision are newer than the applied one.
class SnapshotStore {
public:
    static constexpr int kQueueWindow = 200;

    // One download of the snapshot, shared by every caller that asks while
    // it runs.
    struct Fetch {
        quint64 token = 0;
        QString purpose;
        utils::SharedCompletion<ShareSnapshotResponse> done;
        std::shared_ptr<SharedPlaybackTransfer> transfer;
    };

    explicit SnapshotStore(utils::Scheduler &scheduler) : m_retireTimer(scheduler) {}

    [[nodiscard]] const PlaybackSnapshotPtr &current() const { return m_current; }
    [[nodiscard]] const std::shared_ptr<SharedQueuePages> &pages() const { return m_pages; }
    [[nodiscard]] bool isPaging() const { return static_cast<bool>(m_pageLoad); }
    [[nodiscard]] qint64 queueOpsVersion() const { return m_queueOpsVersion; }
    void setQueueOpsVersion(qint64 version) { m_queueOpsVersion = version; }
    // The applied snapshot's generation, else the joined context's; for logs.
    [[nodiscard]] qint64 generationOr(const ShareSessionContextPtr &context) const;
    [[nodiscard]] QString revisionText() const;

    // The session `context` is joined: what was held of another session is
    // dropped.
    void join(const ShareSessionContextPtr &context);
    // The session ended here: the snapshot and the queue's pages go.
    void leave();

    // --- behaviour, in the joined session of `ctx` ---
    // Fetches the authoritative snapshot again.
    [[nodiscard]] QCoro::Task<void> refresh(SharedPlaybackRoleContext *ctx, bool forceQueue);
    // The snapshot download every caller of one attempt shares (single
    // flight); one of an older attempt is aborted.
    [[nodiscard]] QCoro::Task<ShareSnapshotResponse>
    fetch(SharedPlaybackRoleContext *ctx, quint64 attempt, bool forceQueue, QString purpose);
    // The same, answering only how it failed (none: it did not).
    struct Fetched {
        std::exception_ptr failure;
    };
    [[nodiscard]] QCoro::Task<Fetched> tryFetch(SharedPlaybackRoleContext *ctx, quint64 attempt,
                                                bool forceQueue, QString purpose);
    // Stops the download and the paging under way (the transport goes).
    void abortFetches(SharedPlaybackRoleContext &ctx, const QString &reason);
    // Takes `snapshot` when it is newer than the applied one.
    void apply(SharedPlaybackRoleContext &ctx, PlaybackSnapshot snapshot, quint64 attempt,
               std::optional<bool> requiresHostObservation = std::nullopt,
               bool emitReadiness = true);
    // A snapshot the channel says was committed: applied with the change
    // set of its queue, or fetched when revisions or the queue were missed.
    [[nodiscard]] QCoro::Task<void> receiveCommitted(SharedPlaybackRoleContext *ctx,
                                                     const SharedPlaybackRealtimeEvent &event,
                                                     quint64 attempt);

private:
    struct PageLoad;

    void setCurrent(PlaybackSnapshot snapshot) {
        m_current = std::make_shared<const PlaybackSnapshot>(std::move(snapshot));
    }
    // Downloads the snapshot of `context` for `fetch` and applies it;
    // `fetch` completes with the answer or fails with the error.
    [[nodiscard]] QCoro::Task<void> download(SharedPlaybackRoleContext *ctx, quint64 attempt,
                                             ShareSessionContextPtr context,
                                             std::shared_ptr<Fetch> fetch, bool forceQueue);
    void settleReceived(SharedPlaybackRoleContext &ctx, quint64 attempt,
                        const ShareSnapshotResponse &response,
                        const std::optional<QString> &submittingAtStart);
    void abortFetch(SharedPlaybackRoleContext &ctx, const std::shared_ptr<Fetch> &fetch);
    void take(SharedPlaybackRoleContext &ctx, PlaybackSnapshot snapshot,
              const ShareSessionContextPtr &context, quint64 attempt,
              std::optional<bool> requiresHostObservation, bool emitReadiness);
    static void logApplied(SharedPlaybackRoleContext &ctx, const QString &what,
                           const ShareSessionContext &context, const PlaybackSnapshot &applied);
    // The download `fetch` ended: its transfer is kept until the loop has
    // left it, and the single flight is free again.
    void endFetch(SharedPlaybackRoleContext &ctx, const std::shared_ptr<Fetch> &fetch);
    // Keeps a finished transfer until a later turn of the loop: it may have
    // ended from inside its own time-out.
    void retire(std::shared_ptr<SharedPlaybackTransfer> transfer, QObject *context);

    // --- the queue's pages ---
    // How many queue items around the current one a snapshot may carry;
    // none for the whole queue (hosts and controllers hold it whole).
    [[nodiscard]] static std::optional<qint64>
    queueWindowFor(const ShareSessionContextPtr &context);
    // The snapshot as the queue's loaded pages complete it; none to keep it.
    [[nodiscard]] std::optional<PlaybackSnapshot>
    mergeQueueWindow(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                     const ShareSnapshotResponse &response);
    [[nodiscard]] PlaybackSnapshot withLoadedQueue(PlaybackSnapshot snapshot) const;
    void rememberQueue(const PlaybackSnapshot &snapshot);
    [[nodiscard]] bool isQueueWindowMiss(const PlaybackSnapshot &snapshot) const;
    void recoverQueueWindow(SharedPlaybackRoleContext &ctx, ShareSessionContextPtr context,
                            quint64 attempt);
    [[nodiscard]] QCoro::Task<void> recoverQueueWindowTask(SharedPlaybackRoleContext *ctx,
                                                           ShareSessionContextPtr context,
                                                           quint64 attempt);
    void ensurePaging(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                      quint64 attempt);
    [[nodiscard]] QCoro::Task<void> loadPages(SharedPlaybackRoleContext *ctx,
                                              ShareSessionContextPtr context, quint64 attempt,
                                              std::shared_ptr<PageLoad> load);
    void cancelPaging(const QString &reason);
    void discardPages(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                      quint64 attempt, const std::shared_ptr<SharedQueuePages> &pages,
                      const std::exception_ptr &reason);
    void replacePages(std::shared_ptr<SharedQueuePages> pages);
    void exposeCompleteQueue(SharedPlaybackRoleContext &ctx,
                             const std::shared_ptr<SharedQueuePages> &pages);
    [[nodiscard]] bool applyQueueOps(SharedPlaybackRoleContext &ctx,
                                     const ShareSessionContextPtr &context,
                                     const PlaybackSnapshot &snapshot,
                                     const std::optional<SharedQueueOps> &ops);

    PlaybackSnapshotPtr m_current;
    std::shared_ptr<SharedQueuePages> m_pages;
    qint64 m_queueOpsVersion = 0;
    // The snapshot fetch in flight, shared by every caller (single flight).
    std::shared_ptr<Fetch> m_fetch;
    std::shared_ptr<PageLoad> m_pageLoad;
    std::vector<std::shared_ptr<SharedPlaybackTransfer>> m_retired;
    utils::Timer m_retireTimer;
};

} // namespace lirva::app::shared_playback
