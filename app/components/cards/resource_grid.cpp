#include "app/components/cards/resource_grid.h"

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "app/apple/station/station.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/station_card.h"
#include "app/components/images/music_image.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/theme/ui_kit_roles_b.h"

#include "app/core/ui/overlay_scroll_bar.h"
#include <QtCore/QLoggingCategory>

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lirvaResourceGrid, "lirva.ui.grid")

namespace lirva::app::components::cards {

using core::theme::UiKitRolesB;
using images::ResourceGridLayout;

namespace {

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

ResourceTile::ResourceTile(const core::theme::CustomTheme &theme,
                           const std::optional<apple::Artwork> &artwork, const QString &title,
                           qreal width, bool loading, QWidget *parent, images::ImageLoader *loader,
                           core::ui::AnimationClock *clock)
    : QWidget(parent) {
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(UiKitRolesB::kGap);
    auto *image = new images::MusicImage(theme, this);
    image->setObjectName(QStringLiteral("resource_tile_image"));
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
    core::ui::DecoratedTextStyle style{theme.text().titleSmall, theme.colors().onSurface, {}};
    auto *name = new ShadowedText(title, style, 2, false, this);
    name->setObjectName(QStringLiteral("resource_tile_title"));
    name->setTextAlignment(Qt::AlignHCenter);
    name->setReservedLines(2);
    name->setFixedWidth(images::MusicImage::drawnEdge(width));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(&theme, &core::theme::CustomTheme::themeChanged, name,
            [name, &theme]() { name->setColor(theme.colors().onSurface); });
}

QWidget *ArtworkTileFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    const auto &attributes = album.attributes;
    return new ResourceTile(m_theme, attributes ? attributes->artwork : std::nullopt,
                            attributes ? attributes->name.value_or(QString()) : QString(), width,
                            false, parent, m_loader, m_clock);
}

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
        card->setObjectName(album->id.value_or(QString()) + QStringLiteral("_album_card}"));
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
    const auto *playlist = resourceGridCast<apple::Playlist>(resource, "playlist");
    if (services.factory == nullptr) {
        return resourceGridEmptyCell(parent);
    }
    const QString id = playlist != nullptr ? playlist->id.value_or(QString()) : QString();
    const QString option = keySuffix.value_or(id);
    QWidget *card = services.factory->playlistCard(playlist, option, cardWidth, parent);
    card->setObjectName(id + QStringLiteral("_pl_card_") + option);
    return card;
}

ResourceGridView::ResourceGridView(ResourceCardServices services,
                                   std::optional<GridResources> resources, int fallbackCount,
                                   const QString &key, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_services(services)
    , m_resources(std::move(resources))
    , m_fallbackCount(fallbackCount) {
    setObjectName(key);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    core::ui::OverlayScrollBar::install(m_services.ui.theme, this);
}

ResourceGridView::~ResourceGridView() = default;

void ResourceGridView::setResources(std::optional<GridResources> resources) {
    m_resources = std::move(resources);
    dropAllCells();
    relayout();
}

int ResourceGridView::cellCount() const {
    return m_resources ? static_cast<int>(m_resources->size()) : m_fallbackCount;
}

QWidget *ResourceGridView::cellAt(int index) const {
    const auto found = m_cells.find(index);
    return found == m_cells.end() ? nullptr : found->second;
}

QString ResourceGridView::scopeName() const {
    if (!objectName().isEmpty()) {
        return objectName();
    }
    return QStringLiteral("grid_") + QString::number(reinterpret_cast<quintptr>(this), 16).right(8);
}

QSizeF ResourceGridView::cellSize() const {
    const qreal width = viewport()->width();
    const int n = m_layout.columns;
    const qreal cellWidth = (width - (n + 1) * ResourceGridLayout::kSpacing) / n;
    return {cellWidth, m_layout.cellAspectRatio > 0 ? cellWidth / m_layout.cellAspectRatio : 0};
}

int ResourceGridView::contentHeight() const {
    const int rows = (cellCount() + m_layout.columns - 1) / m_layout.columns;
    const qreal cellHeight = cellSize().height();
    return qCeil(ResourceGridLayout::kSpacing + rows * (cellHeight + ResourceGridLayout::kSpacing));
}

QRect ResourceGridView::cellRect(int index) const {
    const QSizeF cell = cellSize();
    const int row = index / m_layout.columns;
    const int column = index % m_layout.columns;
    const qreal spacing = ResourceGridLayout::kSpacing;
    const QRectF box(spacing + column * (cell.width() + spacing),
                     spacing + row * (cell.height() + spacing) - verticalScrollBar()->value(),
                     cell.width(), cell.height());
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), box.toAlignedRect());
}

void ResourceGridView::relayout() {
    const qreal width = viewport()->width();
    const qreal titleSmall = m_services.ui.theme.text().titleSmall.size;
    m_layout = ResourceGridLayout::compute(width, ResourceGridLayout::isCompactWidth(width),
                                           titleSmall, UiKitRolesB::textScale());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    // A new width means new card sizes: the tiles are made again.
    dropAllCells();
    refreshCells();
}

void ResourceGridView::dropAllCells() {
    for (auto &[index, cell] : m_cells) {
        delete cell;
    }
    m_cells.clear();
}

QWidget *ResourceGridView::makeCell(int index) {
    const apple::Resource *resource = nullptr;
    std::optional<QString> keySuffix;
    if (m_resources && index < static_cast<int>(m_resources->size())) {
        resource = (*m_resources)[static_cast<std::size_t>(index)].get();
        if (resource != nullptr && resource->id) {
            keySuffix = resourceGridClassName(*resource) + u'_' + *resource->id + u'_' +
                        scopeName() + u'_' + QString::number(index);
        }
    }
    QWidget *cell =
        getResourceCard(m_services, resource, m_layout.cardWidth, keySuffix, viewport());
    cell->show();
    return cell;
}

void ResourceGridView::refreshCells() {
    const int count = cellCount();
    const QSizeF cell = cellSize();
    if (count == 0 || cell.height() <= 0) {
        dropAllCells();
        return;
    }
    const qreal rowHeight = cell.height() + ResourceGridLayout::kSpacing;
    const int top = verticalScrollBar()->value();
    const int columns = m_layout.columns;
    // One row beyond each edge, so a short scroll finds its tiles ready.
    const int firstRow = std::max(0, static_cast<int>(std::floor(top / rowHeight)) - 1);
    const int lastRow = static_cast<int>(std::floor((top + viewport()->height()) / rowHeight)) + 1;
    const int first = firstRow * columns;
    const int last = std::min(count - 1, (lastRow + 1) * columns - 1);
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first < first || it->first > last) {
            delete it->second;
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        QWidget *&slot = m_cells[index];
        if (slot == nullptr) {
            slot = makeCell(index);
        }
        const QRect box = cellRect(index);
        const QSize hint = slot->sizeHint();
        const int w = std::min(box.width(), std::max(hint.width(), 0));
        // The tile sits at the top of its cell, centred across it, at its own
        // height: tiles of different kinds line up along the row's top.
        const int h = hint.height() > 0 ? std::min(box.height(), hint.height()) : box.height();
        slot->setGeometry(box.x() + (box.width() - w) / 2, box.y(), w, h);
    }
}

void ResourceGridView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ResourceGridView::scrollContentsBy(int, int) {
    refreshCells();
}

void ResourceGridView::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        refreshCells();
    }
}

} // namespace lirva::app::components::cards
