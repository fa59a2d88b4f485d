#pragma once

#include "app/components/images/resource_grid_layout.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::apple {
class Album;
class Playlist;
class Resource;
struct Artwork;
} // namespace lirva::app::apple
namespace lirva::app::ui {
class AnimationClock;
}
namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::components::cards {

class ResourceGridCells;
class StationPlayback;

// The album and playlist tiles, which their features draw. A missing
// playlist (null) is a tile whose artwork is a skeleton.
class ResourceCardFactory {
public:
    virtual ~ResourceCardFactory() = default;
    [[nodiscard]] virtual QWidget *albumCard(const apple::Album &album, qreal width,
                                             QWidget *parent) = 0;
    [[nodiscard]] virtual QWidget *playlistCard(const apple::Playlist *playlist,
                                                const QString &option, qreal width,
                                                QWidget *parent) = 0;
};

// The kit's plain tile: the rounded artwork square and the name on two
// lines below it; a skeleton square while `loading` and there is no URL.
class ResourceTile final : public QWidget {
    Q_OBJECT

public:
    ResourceTile(const ui::theme::CustomTheme &theme, const std::optional<apple::Artwork> &artwork,
                 const QString &title, qreal width, bool loading, QWidget *parent = nullptr,
                 images::ImageLoader *loader = nullptr, ui::AnimationClock *clock = nullptr);
};

// Album and playlist tiles as plain kit tiles, until a feature gives its own.
class ArtworkTileFactory final : public ResourceCardFactory {
public:
    ArtworkTileFactory(const ui::theme::CustomTheme &theme, images::ImageLoader *loader = nullptr,
                       ui::AnimationClock *clock = nullptr)
        : m_theme(theme), m_loader(loader), m_clock(clock) {}

    QWidget *albumCard(const apple::Album &album, qreal width, QWidget *parent) override;
    QWidget *playlistCard(const apple::Playlist *playlist, const QString &option, qreal width,
                          QWidget *parent) override;

private:
    const ui::theme::CustomTheme &m_theme;
    images::ImageLoader *m_loader;
    ui::AnimationClock *m_clock;
};

// What a grid's tiles need.
struct ResourceCardServices {
    ui::UiContext ui;
    ResourceCardFactory *factory = nullptr;
    StationPlayback *stations = nullptr;
    images::ImageLoader *loader = nullptr;
    ui::AnimationClock *clock = nullptr;
};

using GridResources = std::vector<std::shared_ptr<const apple::Resource>>;

// The tile of one resource: "albums" an album tile (key "<id>_album_card"),
// any other type but "playlists" and "spotifyPlaylist" a station tile when it
// is a station (else nothing), and otherwise a playlist tile (key
// "<id>_pl_card_<suffix or id>"; a missing playlist shows skeleton artwork).
// A resource of the wrong class counts as missing. Never null: nothing is an
// empty cell.
[[nodiscard]] QWidget *getResourceCard(const ResourceCardServices &services,
                                       const apple::Resource *resource, qreal cardWidth,
                                       const std::optional<QString> &keySuffix, QWidget *parent);

// A scrolling grid of resource tiles whose column count follows its width
// (compact when the content area around it is a phone's). Only the rows in
// view (and one beyond each edge) have tiles; the rest are made as they
// scroll in and dropped as they leave. While the resources are none it shows
// `fallbackCount` skeleton tiles laid out like the data. Its scroll bar
// floats over the trailing edge, so scrolling never changes the columns.
// Mirrors in right-to-left layouts.
class ResourceGridView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    ResourceGridView(ResourceCardServices services, std::optional<GridResources> resources,
                     int fallbackCount, const QString &key = {}, QWidget *parent = nullptr);
    ~ResourceGridView() override;

    void setResources(std::optional<GridResources> resources);
    // The number of skeleton tiles while the resources are none (a page
    // shows more on wide windows).
    void setFallbackCount(int count);
    [[nodiscard]] const images::ResourceGridLayout &gridLayout() const;
    // A grid that lies on the page's plain ground paints that ground itself
    // (opaque), so a scroll moves the tiles already painted and paints only
    // what came into view; see-through (the default) repaints what lies
    // under the whole grid on every scroll.
    void setOpaque(bool opaque);
    [[nodiscard]] int cellCount() const;
    // Tiles made now (those in view and one row either side).
    [[nodiscard]] int liveCellCount() const;
    [[nodiscard]] QWidget *cellAt(int index) const;
    [[nodiscard]] QSizeF cellSize() const;
    [[nodiscard]] int contentHeight() const;
    // The key's text, else "grid_" and the grid's identity.
    [[nodiscard]] QString scopeName() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void refreshCells();
    void watchContext();
    void applyGround();

    std::unique_ptr<ResourceGridCells> m_cells;
    QPointer<QWidget> m_context;
    const ui::theme::CustomTheme &m_theme;
    bool m_opaque = false;
};

} // namespace lirva::app::components::cards
