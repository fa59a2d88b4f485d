/*
 * Chooses the tile widget for a resource and shows such tiles in a scroll area that keeps only
 * those near the view. ResourceGridView looks after the scroll bar, the viewport and the moments
 * at which something must change, and leaves geometry and the tiles themselves to m_cells. A
 * change of data or size runs relayout, which computes the layout, then sets the scroll range,
 * then refreshes the tiles. A scroll skips the first two steps and only refreshes. The theme is
 * held by reference and must outlive the widgets made here.
 */
#include "app/components/cards/resource_grid.h"

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "app/apple/station/station.h"
#include "app/components/cards/resource_grid_cells.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/station_card.h"
#include "app/components/images/music_image.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include "app/ui/overlay_scroll_bar.h"
#include <QtCore/QLoggingCategory>

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lirvaResourceGrid, "lirva.ui.grid")

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

// Names the C++ class found at run time, not the resource's own type string, so the warning in
// resourceGridCast can show where the two disagree.
QString resourceGridClassName(const apple::Resource &resource) {
    if (dynamic_cast<const apple::Album *>(&resource) != nullptr) {
        return QStringLiteral("Album");
    }
    if (dynamic_cast<const apple::Playlist *>(&resource) != nullptr) {
        return QStringLiteral("Playlist");
    }
    if (dynamic_cast<const apple::Station *>(&resource) != nullptr) {
        return QStringLiteral("Station");
    }
    if (dynamic_cast<const apple::Song *>(&resource) != nullptr) {
        return QStringLiteral("Song");
    }
    return QStringLiteral("Resource");
}

namespace {

// A null resource passes through silently, since it stands for a tile still loading. A resource of
// another class is logged and then also becomes null, so callers have one case to handle.
template <typename T>
const T *resourceGridCast(const apple::Resource *resource, const char *expected) {
    if (resource == nullptr) {
        return nullptr;
    }
    const T *cast = dynamic_cast<const T *>(resource);
    if (cast == nullptr) {
        qCWarning(lirvaResourceGrid)
            << "a" << expected << "tile got a" << resourceGridClassName(*resource);
    }
    return cast;
}

QWidget *resourceGridEmptyCell(QWidget *parent) {
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("resource_grid_empty_cell"));
    return empty;
}

} // namespace

ResourceTile::ResourceTile(const ui::theme::CustomTheme &theme,
                           const std::optional<apple::Artwork> &artwork, const QString &title,
                           qreal width, bool loading, QWidget *parent, images::ImageLoader *loader,
                           ui::AnimationClock *clock)
    : QWidget(parent) {
    setAccessibleName(title);
    auto *column = ui::marginlessColumn(this, UiKitRolesB::kGap);
    auto *image = new images::MusicImage(theme, this);
    image->setObjectName(QStringLiteral("resource_tile_image"));
    // The loader and the clock are optional, and without them the image keeps the ones it has.
    if (loader != nullptr) {
        image->setLoader(loader);
    }
    if (clock != nullptr) {
        image->setAnimationClock(clock);
    }
    image->setCornerRadius(UiKitRolesB::kCardRadius);
    image->setArtwork(artwork);
    image->setLoadingFlag(loading);
    image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    image->setImageWidth(width);
    column->addWidget(image, 0, Qt::AlignHCenter);
    ui::DecoratedTextStyle style{theme.text().titleSmall, theme.colors().onSurface, {}};
    auto *name = new ShadowedText(title, style, 2, false, this);
    name->setObjectName(QStringLiteral("resource_tile_title"));
    name->setTextAlignment(Qt::AlignHCenter);
    name->setReservedLines(2);
    // The title is as wide as the drawn artwork, so its lines stay under the image and not under
    // the whole cell.
    name->setFixedWidth(images::MusicImage::drawnEdge(width));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The style above took a copy of the colour, so a theme change has to hand the label the new
    // one. The label is the context object, which ends the connection with it.
    connect(&theme, &ui::theme::CustomTheme::themeChanged, name,
            [name, &theme]() { name->setColor(theme.colors().onSurface); });
}

// An album without attributes still gets a tile, with an empty title and no artwork. It is not
// marked as loading, unlike the null playlist below.
QWidget *ArtworkTileFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    const auto &attributes = album.attributes;
    return new ResourceTile(m_theme, attributes ? attributes->artwork : std::nullopt,
                            attributes ? attributes->name.value_or(QString()) : QString(), width,
                            false, parent, m_loader, m_clock);
}

// The unnamed option plays no part in the plain tile; getResourceCard uses it for the object name.
QWidget *ArtworkTileFactory::playlistCard(const apple::Playlist *playlist, const QString &,
                                          qreal width, QWidget *parent) {
    if (playlist == nullptr) {
        return new ResourceTile(m_theme, std::nullopt, QString(), width, true, parent, m_loader,
                                m_clock);
    }
    const auto &attributes = playlist->attributes;
    return new ResourceTile(m_theme, attributes ? attributes->artwork : std::nullopt,
                            attributes ? attributes->name.value_or(QString()) : QString(), width,
                            false, parent, m_loader, m_clock);
}

// A null resource fails both type tests, since each asks for a non-null one first, and so reaches
// the playlist branch at the end. A resource without a type counts as an empty string and takes
// the station branch, where anything but a station becomes an empty cell.
QWidget *getResourceCard(const ResourceCardServices &services, const apple::Resource *resource,
                         qreal cardWidth, const std::optional<QString> &keySuffix,
                         QWidget *parent) {
    const QString type = resource != nullptr ? resource->type.value_or(QString()) : QString();
    if (resource != nullptr && type == QStringLiteral("albums")) {
        const auto *album = resourceGridCast<apple::Album>(resource, "album");
        if (album == nullptr || services.factory == nullptr) {
            return resourceGridEmptyCell(parent);
        }
        QWidget *card = services.factory->albumCard(*album, cardWidth, parent);
        card->setObjectName(album->id.value_or(QString()) + QStringLiteral("_album_card"));
        return card;
    }
    if (resource != nullptr && type != QStringLiteral("playlists") &&
        type != QStringLiteral("spotifyPlaylist")) {
        const auto *station = dynamic_cast<const apple::Station *>(resource);
        if (station == nullptr) {
            return resourceGridEmptyCell(parent);
        }
        return new StationCard(services.ui, *station, cardWidth, services.stations, parent,
                               services.loader, services.clock);
    }
    // A wrong class is treated differently here than for albums: the null goes on to the factory,
    // which draws a loading tile in place of an empty cell.
    const auto *playlist = resourceGridCast<apple::Playlist>(resource, "playlist");
    if (services.factory == nullptr) {
        return resourceGridEmptyCell(parent);
    }
    const QString id = playlist != nullptr ? playlist->id.value_or(QString()) : QString();
    // For the id "p1", no suffix gives "p1_pl_card_p1" and the suffix "x" gives "p1_pl_card_x". A
    // suffix that is set but empty does not fall back to the id and gives "p1_pl_card_".
    const QString option = keySuffix.value_or(id);
    QWidget *card = services.factory->playlistCard(playlist, option, cardWidth, parent);
    card->setObjectName(id + QStringLiteral("_pl_card_") + option);
    return card;
}

// The services are copied into the cells, not moved, because the theme and the scroll bar setup
// below still read them. No layout happens here; the first one comes with a resize or show event,
// or with a setter that calls relayout.
ResourceGridView::ResourceGridView(ResourceCardServices services,
                                   std::optional<GridResources> resources, int fallbackCount,
                                   const QString &key, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_cells(std::make_unique<ResourceGridCells>(services, std::move(resources), fallbackCount))
    , m_theme(services.ui.theme) {
    setObjectName(key);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    ui::OverlayScrollBar::install(services.ui.theme, this);
    connect(&m_theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyGround(); });
}

void ResourceGridView::setOpaque(bool opaque) {
    if (opaque == m_opaque) {
        return;
    }
    m_opaque = opaque;
    applyGround();
    viewport()->update();
}

void ResourceGridView::applyGround() {
    // The ground colour is handed over as a value, so this has to run again on each theme change
    // as well as when m_opaque changes.
    ui::setViewportGround(*this, m_opaque, m_theme.theme().scaffoldBackground,
                          viewport()->backgroundRole());
}

// Defined here because the header only declares ResourceGridCells, and destroying the unique_ptr
// needs the complete type.
ResourceGridView::~ResourceGridView() = default;

void ResourceGridView::setResources(std::optional<GridResources> resources) {
    m_cells->setResources(std::move(resources));
    relayout();
}

void ResourceGridView::setFallbackCount(int count) {
    // The cells report whether the new count calls for a layout, so a call that changes nothing
    // costs no relayout. New resources, by contrast, lay the grid out again each time.
    if (m_cells->setFallbackCount(count)) {
        relayout();
    }
}

const images::ResourceGridLayout &ResourceGridView::gridLayout() const {
    return m_cells->layout();
}

int ResourceGridView::cellCount() const {
    return m_cells->cellCount();
}

int ResourceGridView::liveCellCount() const {
    return m_cells->liveCount();
}

QWidget *ResourceGridView::cellAt(int index) const {
    return m_cells->cellAt(index);
}

QSizeF ResourceGridView::cellSize() const {
    return m_cells->cellSize();
}

int ResourceGridView::contentHeight() const {
    return m_cells->contentHeight();
}

QString ResourceGridView::scopeName() const {
    if (!objectName().isEmpty()) {
        return objectName();
    }
    // The name comes from the last eight hex digits of the grid's address, so it differs between
    // runs and must not be stored.
    return QStringLiteral("grid_") + QString::number(reinterpret_cast<quintptr>(this), 16).right(8);
}

void ResourceGridView::relayout() {
    // The scroll bar floats over the content, so the viewport is the whole
    // width the grid is given, scrolling or not.
    m_cells->relayout(viewport()->width(), resourceGridIsCompact(*this));
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is what does not fit: content of 2000 in a viewport of 600 scrolls from 0 to 1400,
    // and content shorter than the viewport gives 0.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    // A smaller range can pull the scroll value back, so the tiles are refreshed last, when the
    // value is final. The call is also needed when the value stays the same, since no scroll is
    // reported then.
    refreshCells();
}

void ResourceGridView::refreshCells() {
    const int top = verticalScrollBar()->value();
    // At a scroll value of 300 in a viewport of 600, the content is shifted by -300 and the
    // visible band runs from 300 to 900.
    m_cells->refresh(viewport(), -top, top, top + viewport()->height(), scopeName());
}

// Follows the widget whose size decides the compact rule. The grid does not filter itself, as its
// own resizeEvent already lays it out.
void ResourceGridView::watchContext() {
    QWidget *context = resourceGridContextWidget(*this);
    if (context == m_context || context == this) {
        return;
    }
    // m_context is a QPointer and turns null when that widget is destroyed, so the filter is only
    // removed from a living one. Removing it keeps a former context from causing layouts.
    if (m_context != nullptr) {
        m_context->removeEventFilter(this);
    }
    m_context = context;
    if (m_context != nullptr) {
        m_context->installEventFilter(this);
    }
}

bool ResourceGridView::eventFilter(QObject *watched, QEvent *event) {
    // The content area around the grid decides the compact rule: a grid of
    // a fixed width still changes its columns when the area crosses it.
    if (watched == m_context && event->type() == QEvent::Resize) {
        relayout();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ResourceGridView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ResourceGridView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // The context is looked up again on each show, because ParentChange reaches the grid only when
    // its own parent changes, not when a widget further up is moved.
    watchContext();
    relayout();
}

void ResourceGridView::scrollContentsBy(int, int dy) {
    // The tiles move with the viewport's pixels; only the rows that came
    // into view are painted (on an opaque grid), and the tiles of rows that
    // came near the edges are made.
    viewport()->scroll(0, dy);
    refreshCells();
}

void ResourceGridView::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Mirroring changes where tiles stand in a row but not the content's height, so the scroll
        // range can stay as it is.
        refreshCells();
    } else if (event->type() == QEvent::ParentChange) {
        watchContext();
    }
}

} // namespace lirva::app::components::cards
