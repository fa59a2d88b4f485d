#pragma once

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::core::artist {

// Add the pages of the routes "artist" and "album" to the page registry;
// each page takes what it needs from the container when it is built.
void registerArtistPage(di::ServiceContainer &container);
void registerAlbumPage(di::ServiceContainer &container);

} // namespace lirva::app::core::artist
