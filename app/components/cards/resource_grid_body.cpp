/*
 * Shows either the grid or a message panel in the same place of a page's column, by hiding one and
 * showing the other. Both have the same stretch, so whichever is visible takes the free space.
 * Call clear() before showError or showNoMatch, because a new panel is added to those already in
 * the layout.
 */
#include "app/components/cards/resource_grid_body.h"

#include "app/components/cards/empty_views.h"
#include "app/components/glyph.h"
#include "app/components/state_panels.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::components::cards {

ResourceGridBody::ResourceGridBody(Options options, QWidget &page, QVBoxLayout &column)
    : m_ui(options.services.ui) {
    m_grid = new ResourceGridView(options.services, std::nullopt, options.placeholders,
                                  options.gridKey, &page);
    // Painting the grid itself, a scroll moves the tiles already painted
    // instead of painting the page again.
    m_grid->setOpaque(true);
    // The page is the parent of the widgets made here, so this object only keeps plain pointers,
    // which are valid as long as the page's widgets are.
    m_refresher = new ui::CustomRefresher(m_ui, m_grid, std::move(options.refresh), {}, &page);
    column.addWidget(m_refresher, 1);
    m_stateView = new QWidget(&page);
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    column.addWidget(m_stateView, 1);
}

void ResourceGridBody::clear() {
    ui::deleteLayoutItems(*m_stateView->layout());
}

void ResourceGridBody::showError(const QString &text, std::function<void()> retry) {
    showPanel(errorStatePanel(m_ui, text, std::move(retry), m_stateView));
}

void ResourceGridBody::showNoMatch(const QString &text, const QString &key) {
    auto *empty = new Empty(m_ui, text, Glyph::searchOff, m_stateView);
    if (!key.isEmpty()) {
        empty->setObjectName(key);
    }
    showPanel(empty);
}

void ResourceGridBody::showSkeleton() {
    m_stateView->hide();
    m_refresher->show();
    // Having no resources is what makes the grid draw its placeholder tiles; an empty list would
    // count as data.
    m_grid->setResources(std::nullopt);
}

void ResourceGridBody::showTiles(GridResources resources) {
    m_stateView->hide();
    // The grid gets its tiles before it is shown again, so it does not come back with its former
    // content.
    m_grid->setResources(std::move(resources));
    m_refresher->show();
}

void ResourceGridBody::showPanel(QWidget *panel) {
    m_refresher->hide();
    m_stateView->layout()->addWidget(panel);
    m_stateView->show();
}

} // namespace lirva::app::components::cards
