#pragma once

#include "app/apple/album/album.h"
#include "app/components/cards/resource_grid.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::album {

// The album tile of the resource grids: the rounded artwork with the
// explicit mark at its top and the release date on a dark badge at its
// foot, the name on up to two lines below. A tap opens the album.
class AlbumCard final : public QWidget {
    Q_OBJECT

public:
    using OpenAlbum = std::function<void(const apple::Album &)>;

    AlbumCard(ui::UiContext ui, std::optional<apple::Album> album, qreal edge, OpenAlbum open,
              components::images::ImageLoader *loader = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QString releaseBadgeText() const;
};

// Album tiles as `AlbumCard`, playlist tiles as the kit's plain tiles.
class AlbumCardFactory final : public components::cards::ResourceCardFactory {
public:
    AlbumCardFactory(ui::UiContext ui, AlbumCard::OpenAlbum open,
                     components::images::ImageLoader *loader = nullptr);
    QWidget *albumCard(const apple::Album &album, qreal width, QWidget *parent) override;
    QWidget *playlistCard(const apple::Playlist *playlist, const QString &option, qreal width,
                          QWidget *parent) override;

private:
    ui::UiContext m_ui;
    AlbumCard::OpenAlbum m_open;
    components::images::ImageLoader *m_loader;
    components::cards::ArtworkTileFactory m_tiles;
};

} // namespace lirva::app::screens::album
