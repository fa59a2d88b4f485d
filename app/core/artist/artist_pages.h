#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::apple {
class Artist;
}

namespace lirva::app::core::artist {

// Add the pages of the routes "artist" and "album" to the page registry;
// each page takes what it needs from the container when it is built.
void registerArtistPage(base::di::ServiceContainer &container);
void registerAlbumPage(base::di::ServiceContainer &container);

// An artist's row in a list of artists (the ratings, the search results):
// the artist card over the artist's bloc, which opens the artist's page;
// `inRatingList` as the card takes it. The container outlives the row.
[[nodiscard]] QWidget *makeArtistRow(base::di::ServiceContainer &container, ui::UiContext ui,
                                     const apple::Artist &artist, bool inRatingList,
                                     QWidget *parent);

} // namespace lirva::app::core::artist
