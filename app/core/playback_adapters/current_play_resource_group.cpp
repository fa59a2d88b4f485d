/*
 * Splits a group's resources into songs that can be queued at once and collections whose tracks
 * must be fetched, then turns the finished list into a new queue for the playback port. Loading
 * and playing are separate calls: the caller takes the songs from `loadCollectionSourcesAsync` and
 * passes them to `playSongs`. The class keeps no queue of its own, and a collaborator that is null
 * or unset makes its step do nothing.
 */
#include "app/core/playback_adapters/current_play_resource_group.h"

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/playback/song_play_port.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/play_control_service.h"

namespace lirva::app::core::playback_adapters {

QCoro::Task<std::vector<apple::Song>>
loadGroupSongsAsync(components::ResourceList resources,
                    std::function<std::shared_ptr<catalogue::PlaylistDetailBloc>()> makeBloc) {
    // Loose songs are gathered first and loaded tracks appended after them, so the group album A,
    // song S gives S first and then the tracks of A.
    std::vector<apple::Song> songs;
    catalogue::PlaylistResources collections;
    for (const std::shared_ptr<const apple::Resource> &resource : resources) {
        if (const auto *song = dynamic_cast<const apple::Song *>(resource.get())) {
            songs.push_back(*song);
        } else if (resource) {
            // A null resource fails the cast and this test, so it is dropped.
            collections.push_back(resource);
        }
    }
    if (collections.empty() || !makeBloc) {
        co_return songs;
    }
    const std::shared_ptr<catalogue::PlaylistDetailBloc> bloc = makeBloc();
    if (!bloc) {
        co_return songs;
    }
    const std::vector<apple::SongPtr> loaded =
        co_await catalogue::LoadPlaylistDetailEvent::loadCollectionSources(*bloc, collections);
    // Closed only once the load has finished, since the load runs on this bloc; the songs in
    // `loaded` are held by their own pointers.
    bloc->close();
    for (const apple::SongPtr &song : loaded) {
        if (song) {
            songs.push_back(*song);
        }
    }
    co_return songs;
}

CurrentPlayResourceGroupPlayback::CurrentPlayResourceGroupPlayback(
    services::common::AudioService *audio, services::common::PlayControlService *playControl,
    Hooks hooks)
    : audio_(audio), playControl_(playControl), hooks_(std::move(hooks)) {}

QCoro::Task<void> CurrentPlayResourceGroupPlayback::stopAsync() {
    if (audio_) {
        co_await audio_->stopAsync();
    }
}

QCoro::Task<std::vector<apple::Song>>
CurrentPlayResourceGroupPlayback::loadCollectionSourcesAsync(components::ResourceList resources) {
    if (!hooks_.loadSongs) {
        co_return std::vector<apple::Song>{};
    }
    co_return co_await hooks_.loadSongs(std::move(resources));
}

void CurrentPlayResourceGroupPlayback::playSongs(const QString &name,
                                                 std::vector<apple::Song> songs,
                                                 const components::ResourceList &resources) {
    // An empty list, which is also what a missing `loadSongs` hook yields, leaves the present
    // queue alone and opens no page.
    if (hooks_.play == nullptr || songs.empty()) {
        return;
    }
    std::vector<apple::SongPtr> queue;
    queue.reserve(songs.size());
    for (auto &song : songs) {
        // Each song is moved into an object owned by the queue, so `songs` must not be read after
        // this loop.
        queue.push_back(std::make_shared<apple::Song>(std::move(song)));
    }
    hooks_.play->playSongs(
        playback::CurrentPlayModel(
            name, playback::CurrentPlayModel::Args{0, std::move(queue), std::nullopt, resources}),
        nullptr);
    if (playControl_) {
        playControl_->open();
    }
}

void CurrentPlayResourceGroupPlayback::logPlayAll(const QString &type) {
    if (hooks_.logPlayAll) {
        hooks_.logPlayAll(type);
    }
}

} // namespace lirva::app::core::playback_adapters
