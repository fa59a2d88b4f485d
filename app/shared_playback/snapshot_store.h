#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QObject;

namespace lirva::app::shared_playback {

class SharedPlaybackRoleContext;
class SharedPlaybackTransfer;
class SharedQueuePages;

// What this participant holds of the session's playback: the last applied
// snapshot, the pages of a queue too long to come whole, whether the host
// may send its queue as a change set (the backend's version of those), and
// the finished downloads kept until the loop has left them. It downloads
// the snapshot.
class SnapshotStore {
public:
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
    void setCurrent(PlaybackSnapshot snapshot) {
        m_current = std::make_shared<const PlaybackSnapshot>(std::move(snapshot));
    }
    void forget() { m_current.reset(); }

    [[nodiscard]] const std::shared_ptr<SharedQueuePages> &pages() const { return m_pages; }
    void setPages(std::shared_ptr<SharedQueuePages> pages) { m_pages = std::move(pages); }

    [[nodiscard]] qint64 queueOpsVersion() const { return m_queueOpsVersion; }
    void setQueueOpsVersion(qint64 version) { m_queueOpsVersion = version; }

    // Keeps a finished transfer until a later turn of the loop: it may have
    // ended from inside its own time-out.
    void retire(std::shared_ptr<SharedPlaybackTransfer> transfer, QObject *context);

    // Downloads the snapshot of `context` for `fetch` and applies it through
    // `ctx`; `fetch` completes with the answer or fails with the error.
    [[nodiscard]] QCoro::Task<void> download(SharedPlaybackRoleContext *ctx, quint64 attempt,
                                             ShareSessionContextPtr context,
                                             std::shared_ptr<Fetch> fetch, bool forceQueue);

private:
    PlaybackSnapshotPtr m_current;
    std::shared_ptr<SharedQueuePages> m_pages;
    qint64 m_queueOpsVersion = 0;
    std::vector<std::shared_ptr<SharedPlaybackTransfer>> m_retired;
    utils::Timer m_retireTimer;
};

} // namespace lirva::app::shared_playback
