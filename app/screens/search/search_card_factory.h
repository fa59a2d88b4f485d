#pragma once

#include "app/components/cards/resource_grid.h"

#include <functional>

namespace lirva::app::screens::search {

// The tiles of the album and playlist results: albums as the given factory
// draws them; playlists as the kit's tile, opening the playlist on a click
// or Return.
class SearchCardFactory final : public components::cards::ResourceCardFactory {
public:
    using OpenPlaylist = std::function<void(const apple::Playlist &)>;

    SearchCardFactory(components::cards::ResourceCardFactory &albums,
                      const core::theme::CustomTheme &theme, OpenPlaylist openPlaylist,
                      components::images::ImageLoader *loader = nullptr);

    QWidget *albumCard(const apple::Album &album, qreal width, QWidget *parent) override;
    QWidget *playlistCard(const apple::Playlist *playlist, const QString &option, qreal width,
                          QWidget *parent) override;

private:
    components::cards::ResourceCardFactory &m_albums;
    components::cards::ArtworkTileFactory m_tiles;
    OpenPlaylist m_openPlaylist;
};

} // namespace lirva::app::screens::search
