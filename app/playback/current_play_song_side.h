#pragma once

#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_playback_deps.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::catalogue {
class SongProvider;
}

namespace lirva::app::playback {

// Whether the app's song side (the song provider and store) is registered.
[[nodiscard]] bool currentPlayHasSongSide(base::di::ServiceContainer &container);

// The song cache, warming, refresh and dislike of the play handlers, over the
// registered song provider. The provider is looked up on each call: it is made
// on first use, once the sign-in state and the rating queue have registered.
[[nodiscard]] CurrentPlayListeningRules::Hooks
currentPlaySongSideHooks(base::di::ServiceContainer &container);

// The listening filters over what the container holds: the settings store's
// switches, the artist provider's ratings, the genre and year filters, the
// song store's known songs and the song provider's cache. Looked up on each check, so a service
// that registers later is used from then on.
[[nodiscard]] CurrentPlayListeningFilters
currentPlayListeningFilters(base::di::ServiceContainer &container);

// Completes a queue placeholder in place from a song resolved by its ISRC
// (empty without the song side).
[[nodiscard]] std::function<void(const apple::SongPtr &placeholder, const apple::SongPtr &loaded)>
currentPlaySongSideFill(base::di::ServiceContainer &container);

// Fills the continuity hooks the song side answers: song refresh, personal
// ratings, the known songs, the now-playing stream and the "only new" setting.
void currentPlayAddSongSide(base::di::ServiceContainer &container, CurrentPlayContinuityDeps &deps);

// Artist ratings over the song provider.
class CurrentPlaySongSideArtists final : public CurrentPlayArtistRatings {
public:
    explicit CurrentPlaySongSideArtists(base::di::ServiceContainer &container)
        : container_(container) {}

    int artistRating(const apple::SongPtr &song) override;
    QCoro::Task<void> setArtistRating(apple::SongPtr song, int rating) override;

private:
    base::di::ServiceContainer &container_;
};

} // namespace lirva::app::playback
