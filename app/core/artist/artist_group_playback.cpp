#include "app/core/artist/artist_group_playback.h"

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"
#include "app/catalogue/playlist_detail_bloc.h"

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

QCoro::Task<std::vector<apple::Song>>
ArtistGroupPlayback::loadCollectionSourcesAsync(components::ResourceList resources) {
    std::vector<apple::Song> songs;
    catalogue::PlaylistResources collections;
    for (const std::shared_ptr<const apple::Resource> &resource : resources) {
        if (const auto *song = dynamic_cast<const apple::Song *>(resource.get())) {
            // A copy: the queue never shares song objects with the page.
            songs.push_back(*song);
        } else if (resource) {
            collections.push_back(resource);
        }
    }
    if (collections.empty() || !m_deps.loader) {
        co_return songs;
    }
    const std::shared_ptr<catalogue::PlaylistDetailBloc> bloc = m_deps.loader();
    if (!bloc) {
        co_return songs;
    }
    const std::vector<apple::SongPtr> loaded =
        co_await catalogue::LoadPlaylistDetailEvent::loadCollectionSources(*bloc, collections);
    bloc->close();
    for (const apple::SongPtr &song : loaded) {
        if (song) {
            songs.push_back(*song);
        }
    }
    co_return songs;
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
