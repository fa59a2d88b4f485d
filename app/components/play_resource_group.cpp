/*
 * Plays a group of resources as one queue in a fixed order: tap feedback, stop, load, start, log.
 */
#include "app/components/play_resource_group.h"

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"

namespace lirva::app::components {

QCoro::Task<void> playResourceGroupAsync(QPointer<QObject> view, ResourceGroupPlayback *playback,
                                         QString name, ResourceList resources, QString type) {
    if (resources.empty() || playback == nullptr) {
        co_return;
    }
    // playback is used after both awaits even when the view is gone, so it must outlive the
    // coroutine.
    playback->tapFeedback();
    co_await playback->stopAsync();
    std::vector<apple::Song> songs = co_await playback->loadCollectionSourcesAsync(resources);
    if (view) {
        playback->playSongs(name, std::move(songs), resources);
    }
    playback->logPlayAll(type);
}

} // namespace lirva::app::components
