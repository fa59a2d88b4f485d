/*
 * Hosts the grid cells in a widget as tall as all its rows and gives each event the smallest
 * update that serves. A resize of the grid or its content area, a show or new resources go through
 * relayout, which may change the columns; scrolling, moving, a viewport resize or a direction
 * change go straight to refreshCells, which picks rows from the part of the grid inside the
 * viewport. watchSurroundings finds the content area whose resizes matter and the scroll area that
 * limits the tiles, on show and on a parent change.
 */
#include "app/components/cards/resource_sliver_grid.h"

#include "app/components/cards/resource_grid_cells.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace lirva::app::components::cards {

namespace {

// The scroll area whose viewport holds `widget`, if any.
QAbstractScrollArea *sliverGridScrollArea(const QWidget &widget) {
    for (QWidget *w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
        // Testing w as its parent's viewport skips scroll areas that hold the grid in another
        // role, such as a corner widget.
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (area != nullptr && area->viewport() == w) {
            return area;
        }
    }
    return nullptr;
}

} // namespace

ResourceSliverGrid::ResourceSliverGrid(ResourceCardServices services,
                                       std::optional<GridResources> resources, int fallbackCount,
                                       std::optional<QString> scopeName, const QString &key,
                                       QWidget *parent)
    : QWidget(parent)
    , m_cells(std::make_unique<ResourceGridCells>(services, std::move(resources), fallbackCount))
    , m_scopeName(std::move(scopeName)) {
    setObjectName(key);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Defined here because the unique_ptr needs the full ResourceGridCells type to delete it.
ResourceSliverGrid::~ResourceSliverGrid() = default;

void ResourceSliverGrid::setResources(std::optional<GridResources> resources) {
    m_cells->setResources(std::move(resources));
    // The cell count may alter the height while width and columns stay the same, which relayout
    // does not report.
    updateGeometry();
    relayout();
}

const images::ResourceGridLayout &ResourceSliverGrid::gridLayout() const {
    return m_cells->layout();
}

int ResourceSliverGrid::cellCount() const {
    return m_cells->cellCount();
}

int ResourceSliverGrid::liveCellCount() const {
    return m_cells->liveCount();
}

QWidget *ResourceSliverGrid::cellAt(int index) const {
    return m_cells->cellAt(index);
}

QString ResourceSliverGrid::scopeName() const {
    if (m_scopeName) {
        return *m_scopeName;
    }
    if (!objectName().isEmpty()) {
        return objectName();
    }
    return QStringLiteral("grid_") + QString::number(reinterpret_cast<quintptr>(this), 16).right(8);
}

int ResourceSliverGrid::heightForWidth(int width) const {
    return m_cells->contentHeightFor(width, resourceGridIsCompact(*this));
}

QSize ResourceSliverGrid::sizeHint() const {
    // A width of 0 would give cells no height, so 600 stands in.
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void ResourceSliverGrid::relayout() {
    if (m_cells->relayout(width(), resourceGridIsCompact(*this))) {
        updateGeometry();
    }
    // Needed even without a layout change, because new resources have dropped the tiles.
    refreshCells();
}

void ResourceSliverGrid::refreshCells() {
    QRect shown = rect();
    if (m_scrollArea != nullptr) {
        const QWidget *viewport = m_scrollArea->viewport();
        // Puts the viewport in grid coordinates: with the grid's top scrolled 500 above a viewport
        // 300 high, the part from 500 to 799 counts. Without a scroll area the whole grid does, so
        // every cell gets a tile.
        shown &= QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    }
    if (shown.isEmpty()) {
        // Scrolled out of view: no tiles.
        m_cells->dropAll();
        return;
    }
    m_cells->refresh(this, 0, shown.top(), shown.bottom(), scopeName());
}

void ResourceSliverGrid::watchSurroundings() {
    QWidget *context = resourceGridContextWidget(*this);
    if (context != m_context) {
        if (m_context != nullptr) {
            m_context->removeEventFilter(this);
        }
        // A grid that is its own window already lays itself out again in resizeEvent.
        m_context = context != this ? context : nullptr;
        if (m_context != nullptr) {
            m_context->installEventFilter(this);
        }
    }
    QAbstractScrollArea *area = sliverGridScrollArea(*this);
    if (area != m_scrollArea) {
        // Stops the former scroll bar from refreshing this grid.
        disconnect(m_scrolling);
        if (m_scrollArea != nullptr) {
            m_scrollArea->viewport()->removeEventFilter(this);
        }
        m_scrollArea = area;
        if (m_scrollArea != nullptr) {
            m_scrollArea->viewport()->installEventFilter(this);
            m_scrolling = connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged,
                                  this, [this]() { refreshCells(); });
        }
    }
}

bool ResourceSliverGrid::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_context) {
            // The content area decides the compact rule.
            relayout();
        } else if (m_scrollArea != nullptr && watched == m_scrollArea->viewport()) {
            refreshCells();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ResourceSliverGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ResourceSliverGrid::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // The page around the grid was laid out again: other rows are in view.
    refreshCells();
}

void ResourceSliverGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Comes before relayout, whose refresh would otherwise find no viewport on a first show and
    // make a tile for each cell.
    watchSurroundings();
    relayout();
}

void ResourceSliverGrid::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        refreshCells();
    } else if (event->type() == QEvent::ParentChange) {
        watchSurroundings();
    }
}

} // namespace lirva::app::components::cards
