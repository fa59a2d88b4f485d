#pragma once

#include "app/components/play_resource_group.h"

#include <functional>
#include <memory>

namespace lirva::app::catalogue {
class PlaylistDetailBloc;
}

namespace lirva::app::core::artist {

// The play buttons of the artist page's headings: the queue goes through
// the app's group playback (stop, start at the first song, now playing),
// while the songs are gathered here: songs among the resources as they
// are (the top songs), then every album's and every playlist's tracks.
class ArtistGroupPlayback final : public components::ResourceGroupPlayback {
public:
    struct Deps {
        // The app's group playback (current play); none: nothing plays.
        components::ResourceGroupPlayback *playback = nullptr;
        // A playlist bloc to load the albums and playlists with.
        std::function<std::shared_ptr<catalogue::PlaylistDetailBloc>()> loader;
        // The "play_all" analytics event.
        std::function<void(const QString &type)> logPlayAll;
    };

    explicit ArtistGroupPlayback(Deps deps) : m_deps(std::move(deps)) {}

    void tapFeedback() override;
    [[nodiscard]] QCoro::Task<void> stopAsync() override;
    [[nodiscard]] QCoro::Task<std::vector<apple::Song>>
    loadCollectionSourcesAsync(components::ResourceList resources) override;
    void playSongs(const QString &name, std::vector<apple::Song> songs,
                   const components::ResourceList &resources) override;
    void logPlayAll(const QString &type) override;

private:
    Deps m_deps;
};

} // namespace lirva::app::core::artist
