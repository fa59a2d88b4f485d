#pragma once

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::catalogue {
class ArtistStore;
class SongStore;
} // namespace lirva::app::catalogue

namespace lirva::app::playback {

class CurrentPlayBloc;

// The app-wide stores whose news a current-play bloc follows; a missing one
// is not followed.
struct CurrentPlayStores {
    catalogue::SongStore *songs = nullptr;
    // The artist ids whose personal rating changed.
    catalogue::ArtistStore *artists = nullptr;
};

// The stores the container holds.
[[nodiscard]] CurrentPlayStores currentPlayStores(base::di::ServiceContainer &container);

// Subscribes the bloc's store hooks: song ratings for every bloc; artist
// ratings, personal artist ratings and songs resolved by ISRC only for the
// bloc bound to this computer's player. The subscriptions end when the bloc
// closes or goes.
void currentPlayConnectStores(CurrentPlayBloc &bloc, const CurrentPlayStores &stores);

} // namespace lirva::app::playback
