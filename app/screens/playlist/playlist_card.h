#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/components/cards/resource_grid.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::playlist {

// The playlist tile of the resource grids: the rounded artwork and the name
// on two lines below it (a one-word name still takes both). Without a
// playlist it is a loading slot (placeholder artwork, skeleton title) that
// opens nothing. A tap opens the playlist. The all-recommendations mix
// ("id.all") has an artwork of its own: the amber square with the product's
// mark and name and the mix's name.
class PlaylistCard final : public QWidget {
    Q_OBJECT

public:
    using OpenPlaylist = std::function<void(const apple::Playlist &)>;

    PlaylistCard(ui::UiContext ui, std::optional<apple::Playlist> playlist, qreal edge,
                 OpenPlaylist open, components::images::ImageLoader *loader = nullptr,
                 QWidget *parent = nullptr, const QString &productName = {});

    [[nodiscard]] QString title() const;
};

// Playlist tiles as `PlaylistCard`; album tiles as the factory given (else
// the kit's plain tiles).
class PlaylistCardFactory final : public components::cards::ResourceCardFactory {
public:
    PlaylistCardFactory(ui::UiContext ui, PlaylistCard::OpenPlaylist open,
                        components::images::ImageLoader *loader = nullptr,
                        components::cards::ResourceCardFactory *albums = nullptr,
                        QString productName = {});
    QWidget *albumCard(const apple::Album &album, qreal width, QWidget *parent) override;
    QWidget *playlistCard(const apple::Playlist *playlist, const QString &option, qreal width,
                          QWidget *parent) override;

private:
    ui::UiContext m_ui;
    PlaylistCard::OpenPlaylist m_open;
    components::images::ImageLoader *m_loader;
    components::cards::ResourceCardFactory *m_albums;
    components::cards::ArtworkTileFactory m_tiles;
    QString m_productName;
};

} // namespace lirva::app::screens::playlist
