#include "app/core/playback_adapters/current_play_resource_group.h"

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"
#include "app/playback/song_play_port.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/play_control_service.h"

namespace lirva::app::core::playback_adapters {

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
    if (hooks_.play == nullptr || songs.empty()) {
        return;
    }
    std::vector<apple::SongPtr> queue;
    queue.reserve(songs.size());
    for (auto &song : songs) {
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
