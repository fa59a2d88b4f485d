/*
 * Forwards the actions of a heading's play button to the injected group playback, and does nothing
 * where that pointer or the analytics callback is missing. Only the gathering of songs goes
 * another way, through loadGroupSongsAsync with the injected playlist bloc loader.
 */
#include "app/core/artist/artist_group_playback.h"

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"
#include "app/core/playback_adapters/current_play_resource_group.h"

namespace lirva::app::core::artist {

void ArtistGroupPlayback::tapFeedback() {
    if (m_deps.playback != nullptr) {
        m_deps.playback->tapFeedback();
    }
}

QCoro::Task<void> ArtistGroupPlayback::stopAsync() {
    if (m_deps.playback != nullptr) {
        co_await m_deps.playback->stopAsync();
    }
}

// Does not look at the playback pointer: songs are gathered even when playSongs would then drop
// them.
QCoro::Task<std::vector<apple::Song>>
ArtistGroupPlayback::loadCollectionSourcesAsync(components::ResourceList resources) {
    return playback_adapters::loadGroupSongsAsync(std::move(resources), m_deps.loader);
}

void ArtistGroupPlayback::playSongs(const QString &name, std::vector<apple::Song> songs,
                                    const components::ResourceList &resources) {
    if (m_deps.playback != nullptr) {
        m_deps.playback->playSongs(name, std::move(songs), resources);
    }
}

void ArtistGroupPlayback::logPlayAll(const QString &type) {
    if (m_deps.logPlayAll) {
        m_deps.logPlayAll(type);
    }
}

} // namespace lirva::app::core::artist
