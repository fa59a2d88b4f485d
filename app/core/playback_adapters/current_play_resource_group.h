#pragma once

#include "app/components/play_resource_group.h"

#include <functional>
#include <memory>

namespace lirva::app::services::common {
class AudioService;
class PlayControlService;
} // namespace lirva::app::services::common

namespace lirva::app::playback {
class SongPlayPort;
} // namespace lirva::app::playback

namespace lirva::app::catalogue {
class PlaylistDetailBloc;
} // namespace lirva::app::catalogue

namespace lirva::app::core::playback_adapters {

// The play buttons of album and playlist groups, over current play: the
// queue goes through the playback port and the now-playing page opens
// through the play-control service. Loading the songs of the group
// and the analytics event come from their own features through the hooks.
// Makes a new playlist-detail bloc, the one road to the album and playlist
// providers; registered by the playlists' feature, which owns that bloc.
struct GroupCollectionBlocs {
    std::function<std::shared_ptr<catalogue::PlaylistDetailBloc>()> make;
};

// The songs of a group, in its order: the songs among `resources` as they are
// (copies: the queue never shares song objects with a page), then every
// album's tracks and every playlist's tracks, loaded with one new bloc of
// `makeBloc` that is closed after. Without a bloc only the songs are kept.
[[nodiscard]] QCoro::Task<std::vector<apple::Song>>
loadGroupSongsAsync(components::ResourceList resources,
                    std::function<std::shared_ptr<catalogue::PlaylistDetailBloc>()> makeBloc);

class CurrentPlayResourceGroupPlayback final : public components::ResourceGroupPlayback {
public:
    struct Hooks {
        // The one road to playback; outlives the adapter (none plays nothing).
        playback::SongPlayPort *play = nullptr;
        std::function<QCoro::Task<std::vector<apple::Song>>(components::ResourceList resources)>
            loadSongs;
        std::function<void(const QString &type)> logPlayAll;
    };

    CurrentPlayResourceGroupPlayback(services::common::AudioService *audio,
                                     services::common::PlayControlService *playControl,
                                     Hooks hooks);

    QCoro::Task<void> stopAsync() override;
    QCoro::Task<std::vector<apple::Song>>
    loadCollectionSourcesAsync(components::ResourceList resources) override;
    void playSongs(const QString &name, std::vector<apple::Song> songs,
                   const components::ResourceList &resources) override;
    void logPlayAll(const QString &type) override;

private:
    services::common::AudioService *audio_;
    services::common::PlayControlService *playControl_;
    Hooks hooks_;
};

} // namespace lirva::app::core::playback_adapters
