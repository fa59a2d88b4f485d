#pragma once

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::core::playlist {

// Add the pages of the routes "playlist", the playlist owner's and
// "allPlaylist" to the page registry; each page takes what it needs from the
// container when it is built.
void registerPlaylistPages(di::ServiceContainer &container);

} // namespace lirva::app::core::playlist
