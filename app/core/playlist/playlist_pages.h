#pragma once

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::components::cards {
class ResourceCardFactory;
}
namespace lirva::app::screens::album {
class AlbumCardFactory;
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

// The tiles of a grid of albums and playlists: album tiles that open the
// album page with the album handed over, and the playlist tiles over them.
// A feature's page services derive from it, so that each keeps its own.
struct ResourceTiles {
    std::unique_ptr<screens::album::AlbumCardFactory> albumCards;
    std::unique_ptr<components::cards::ResourceCardFactory> cards;

    // Makes both from `container`, which outlives them.
    void makeTiles(base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::playlist
