#pragma once

#include "app/components/cards/resource_grid.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <map>

namespace lirva::app::components::cards {

// What both resource grids share: the layout for a width, the box of every
// cell, and tiles made only for the rows in view (one row beyond each edge)
// and dropped as they leave it. The loading grid and the loaded one go
// through the same layout, so skeletons stand where the data will.
class ResourceGridCells {
public:
    ResourceGridCells(ResourceCardServices services, std::optional<GridResources> resources,
                      int fallbackCount);
    ~ResourceGridCells();
    ResourceGridCells(const ResourceGridCells &) = delete;
    ResourceGridCells &operator=(const ResourceGridCells &) = delete;

    // New resources make new tiles (none: the fallback count of skeletons).
    void setResources(std::optional<GridResources> resources);
    // The number of skeletons while there are no resources; returns
    // whether it changed.
    bool setFallbackCount(int count);
    [[nodiscard]] int cellCount() const;

    // The layout for a grid `width` wide; `compact` when the content area
    // around the grid is a phone's. Unchanged inputs keep the layout and
    // the tiles made for it; a change drops the tiles, whose size changed.
    // Returns whether anything changed.
    bool relayout(qreal width, bool compact);
    [[nodiscard]] const images::ResourceGridLayout &layout() const { return m_layout; }
    [[nodiscard]] QSizeF cellSize() const;
    // The grid's whole height: 8 pixels around, 8 between rows.
    [[nodiscard]] int contentHeight() const;
    // The same for another width, leaving the layout as it is.
    [[nodiscard]] int contentHeightFor(qreal width, bool compact) const;
    // The cell's box in a host `hostWidth` wide whose grid starts at `top`
    // (negative once scrolled), mirrored in right-to-left layouts.
    [[nodiscard]] QRect cellRect(int index, int top, int hostWidth,
                                 Qt::LayoutDirection direction) const;

    // Makes the tiles of the rows that meet [visibleTop, visibleBottom] of
    // the grid (plus a row either side) as children of `host`, drops the
    // rest, and places each at the top of its cell, centred across it.
    void refresh(QWidget *host, int top, int visibleTop, int visibleBottom,
                 const QString &scopeName);
    void dropAll();

    [[nodiscard]] int liveCount() const { return static_cast<int>(m_cells.size()); }
    [[nodiscard]] QWidget *cellAt(int index) const;

private:
    [[nodiscard]] QWidget *makeCell(int index, QWidget *host, const QString &scopeName);
    [[nodiscard]] images::ResourceGridLayout layoutFor(qreal width, bool compact) const;
    [[nodiscard]] static QSizeF cellSizeOf(const images::ResourceGridLayout &layout, qreal width);
    [[nodiscard]] int heightOf(const images::ResourceGridLayout &layout, qreal width) const;

    ResourceCardServices m_services;
    std::optional<GridResources> m_resources;
    int m_fallbackCount;
    images::ResourceGridLayout m_layout;
    qreal m_width = -1;
    bool m_compact = false;
    std::map<int, QPointer<QWidget>> m_cells;
};

// "Album", "Playlist", "Station", "Song" or "Resource": a tile key's part.
[[nodiscard]] QString resourceGridClassName(const apple::Resource &resource);

// Whether a grid lies in a phone-sized content area (the area the adaptive
// frame publishes around the page, else the window): such a grid uses the
// compact column rule whatever its own width.
[[nodiscard]] bool resourceGridIsCompact(const QWidget &grid);

// The widget whose resizing can change that answer: the content area, else
// the window.
[[nodiscard]] QWidget *resourceGridContextWidget(const QWidget &grid);

} // namespace lirva::app::components::cards
