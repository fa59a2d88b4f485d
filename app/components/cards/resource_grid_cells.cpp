/*
 * Works out the boxes of a grid of resource tiles and keeps live tiles just for the rows near the
 * visible range. relayout stores the layout, width and compact flag that cellSize, contentHeight,
 * cellRect and refresh read, so it has to run before them. refresh then turns a visible range into
 * cell indexes, deletes the tiles outside it, makes those not there yet and places each one. New
 * data, a new layout or a new skeleton count in use deletes the tiles, which leaves the grid empty
 * until the next refresh.
 */
#include "app/components/cards/resource_grid_cells.h"

#include "app/apple/common/resource.h"
#include "app/ui/context_extension.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::cards {

using images::ResourceGridLayout;
using ui::theme::UiKitRolesB;

ResourceGridCells::ResourceGridCells(ResourceCardServices services,
                                     std::optional<GridResources> resources, int fallbackCount)
    : m_services(services), m_resources(std::move(resources)), m_fallbackCount(fallbackCount) {}

ResourceGridCells::~ResourceGridCells() {
    dropAll();
}

void ResourceGridCells::setResources(std::optional<GridResources> resources) {
    m_resources = std::move(resources);
    dropAll();
}

bool ResourceGridCells::setFallbackCount(int count) {
    if (count == m_fallbackCount) {
        return false;
    }
    m_fallbackCount = count;
    if (!m_resources) {
        dropAll();
    }
    return true;
}

int ResourceGridCells::cellCount() const {
    // A present but empty list counts as 0 cells; the skeleton count applies just when there is no
    // list.
    return m_resources ? static_cast<int>(m_resources->size()) : m_fallbackCount;
}

images::ResourceGridLayout ResourceGridCells::layoutFor(qreal width, bool compact) const {
    return ResourceGridLayout::compute(width, compact, m_services.ui.theme.text().titleSmall.size,
                                       UiKitRolesB::textScale());
}

bool ResourceGridCells::relayout(qreal width, bool compact) {
    const ResourceGridLayout next = layoutFor(width, compact);
    // m_width starts at -1, so the first call with a real width passes this test.
    const bool same =
        width == m_width && compact == m_compact && next.columns == m_layout.columns &&
        next.cellAspectRatio == m_layout.cellAspectRatio && next.cardWidth == m_layout.cardWidth;
    if (same) {
        return false;
    }
    m_width = width;
    m_compact = compact;
    m_layout = next;
    // New card sizes: the tiles are made again.
    dropAll();
    return true;
}

QSizeF ResourceGridCells::cellSizeOf(const ResourceGridLayout &layout, qreal width) {
    const int n = layout.columns;
    // One gap lies before each column and one after the last, hence n + 1. With a gap of 8, a
    // width of 416 and 3 columns: (416 - 32) / 3 = 128. Too narrow a width gives 0, not a negative
    // size.
    const qreal cellWidth = std::max<qreal>(
        0, (std::max<qreal>(0, width) - (n + 1) * ResourceGridLayout::kSpacing) / n);
    return {cellWidth, layout.cellAspectRatio > 0 ? cellWidth / layout.cellAspectRatio : 0};
}

QSizeF ResourceGridCells::cellSize() const {
    return cellSizeOf(m_layout, m_width);
}

int ResourceGridCells::heightOf(const ResourceGridLayout &layout, qreal width) const {
    // Rounds up to whole rows: 7 cells in 3 columns give (7 + 2) / 3 = 3, and 0 cells give 0,
    // leaving just the top gap as height.
    const int rows = (cellCount() + layout.columns - 1) / layout.columns;
    const qreal cellHeight = cellSizeOf(layout, width).height();
    return static_cast<int>(std::ceil(ResourceGridLayout::kSpacing +
                                      rows * (cellHeight + ResourceGridLayout::kSpacing)));
}

int ResourceGridCells::contentHeight() const {
    return heightOf(m_layout, m_width);
}

int ResourceGridCells::contentHeightFor(qreal width, bool compact) const {
    return heightOf(layoutFor(width, compact), width);
}

QRect ResourceGridCells::cellRect(int index, int top, int hostWidth,
                                  Qt::LayoutDirection direction) const {
    const QSizeF cell = cellSize();
    const int row = index / m_layout.columns;
    const int column = index % m_layout.columns;
    const qreal spacing = ResourceGridLayout::kSpacing;
    const QRectF box(spacing + column * (cell.width() + spacing),
                     top + spacing + row * (cell.height() + spacing), cell.width(), cell.height());
    // Mirroring moves the box along x alone, so a bounding height of 1 is enough. In a host 416
    // wide, a box at x 8 and 128 wide lands at 416 - 8 - 128 = 280 for right-to-left.
    return QStyle::visualRect(direction, QRect(0, 0, hostWidth, 1), box.toAlignedRect());
}

QWidget *ResourceGridCells::cellAt(int index) const {
    const auto found = m_cells.find(index);
    return found == m_cells.end() ? nullptr : found->second.data();
}

void ResourceGridCells::dropAll() {
    for (auto &[index, cell] : m_cells) {
        // The pointer is null when the tile was already destroyed elsewhere, for instance with its
        // host; deleting null does nothing.
        delete cell.data();
    }
    m_cells.clear();
}

QWidget *ResourceGridCells::makeCell(int index, QWidget *host, const QString &scopeName) {
    const apple::Resource *resource = nullptr;
    std::optional<QString> keySuffix;
    if (m_resources && index < static_cast<int>(m_resources->size())) {
        resource = (*m_resources)[static_cast<std::size_t>(index)].get();
        // The index ends the key so that one resource listed twice in a grid still gets two
        // distinct keys: album 42 at index 3 in scope home gives Album_42_home_3. Skeletons and
        // resources without an id pass no suffix.
        if (resource != nullptr && resource->id) {
            keySuffix = resourceGridClassName(*resource) + u'_' + *resource->id + u'_' + scopeName +
                        u'_' + QString::number(index);
        }
    }
    QWidget *cell = getResourceCard(m_services, resource, m_layout.cardWidth, keySuffix, host);
    // A child added to a host that is already visible stays hidden until shown.
    cell->show();
    return cell;
}

void ResourceGridCells::refresh(QWidget *host, int top, int visibleTop, int visibleBottom,
                                const QString &scopeName) {
    const int count = cellCount();
    const QSizeF cell = cellSize();
    if (count == 0 || cell.height() <= 0 || visibleBottom < visibleTop) {
        dropAll();
        return;
    }
    // With a pitch of 168 and 3 columns, a view from 400 to 900 touches rows 2 to 5, widened to 1
    // to 6, so indexes 3 to 20 stay, cut at the last cell.
    const qreal rowHeight = cell.height() + ResourceGridLayout::kSpacing;
    const int columns = m_layout.columns;
    // One row beyond each edge, so a short scroll finds its tiles ready.
    const int firstRow = std::max(0, static_cast<int>(std::floor(visibleTop / rowHeight)) - 1);
    const int lastRow = static_cast<int>(std::floor(visibleBottom / rowHeight)) + 1;
    const int first = firstRow * columns;
    const int last = std::min(count - 1, (lastRow + 1) * columns - 1);
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first < first || it->first > last || it->second.isNull()) {
            delete it->second.data();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        // Indexing inserts an empty slot for a new cell, which is filled next; a tile kept from
        // before is just placed again, since top, host width or direction may differ.
        QPointer<QWidget> &slot = m_cells[index];
        if (slot.isNull()) {
            slot = makeCell(index, host, scopeName);
        }
        const QRect box = cellRect(index, top, host->width(), host->layoutDirection());
        const QSize hint = slot->sizeHint();
        const int w = std::min(box.width(), std::max(hint.width(), 0));
        // The tile sits at the top of its cell, centred across it, at its own
        // height: tiles of different kinds line up along the row's top.
        const int h = hint.height() > 0 ? std::min(box.height(), hint.height()) : box.height();
        slot->setGeometry(box.x() + (box.width() - w) / 2, box.y(), w, h);
    }
}

bool resourceGridIsCompact(const QWidget &grid) {
    const ui::LayoutMetrics metrics = ui::ContextExtension::of(&grid, {});
    return metrics.isMobile || metrics.isSmallMobile;
}

QWidget *resourceGridContextWidget(const QWidget &grid) {
    if (QWidget *area = ui::LayoutContextProvider::nearest(&grid)) {
        return area;
    }
    return grid.window();
}

} // namespace lirva::app::components::cards
