#pragma once

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core::artist {

// Add the pages of the routes "artist" and "album" to the page registry;
// each page takes what it needs from the container when it is built.
void registerArtistPage(base::di::ServiceContainer &container);
void registerAlbumPage(base::di::ServiceContainer &container);

} // namespace lirva::app::core::artist
