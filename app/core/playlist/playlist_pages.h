#pragma once

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::components::cards {
class ResourceCardFactory;
}

namespace lirva::app::core::playlist {

// Add the pages of the routes "playlist", the playlist owner's and
// "allPlaylist" to the page registry; each page takes what it needs from the
// container when it is built.
void registerPlaylistPages(base::di::ServiceContainer &container);

// The tiles of a grid that may hold playlists (home, search, recents, an
// artist's page): each playlist the playlist tile, which opens the playlist
// page with the playlist handed over; albums as `albums` draws them, which
// must outlive the factory.
[[nodiscard]] std::unique_ptr<components::cards::ResourceCardFactory>
makePlaylistTiles(base::di::ServiceContainer &container,
                  components::cards::ResourceCardFactory *albums);

} // namespace lirva::app::core::playlist
