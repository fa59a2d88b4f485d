#include "app/shared_playback/snapshot_store.h"

#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_pages.h"

namespace lirva::app::shared_playback {

void SnapshotStore::retire(std::shared_ptr<SharedPlaybackTransfer> transfer, QObject *context) {
    m_retired.push_back(std::move(transfer));
    if (!m_retireTimer.isActive()) {
        m_retireTimer.startSingleShot(0, context, [this]() { m_retired.clear(); });
    }
}

} // namespace lirva::app::shared_playback
