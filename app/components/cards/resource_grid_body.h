#pragma once

#include "app/components/cards/resource_grid.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/ui_context.h"

#include <QtCore/QString>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace lirva::app::components::cards {

// The body of a page that shows resources as tiles: the grid, which a pull
// past its top (or the refresh key) refreshes, and in its place a panel
// while the page has an error or a search that leaves nothing. The grid
// lies on the page's plain ground.
class ResourceGridBody final {
public:
    struct Options {
        ResourceCardServices services;
        // The skeleton tiles until the first list.
        int placeholders = 0;
        QString gridKey;
        std::function<void()> refresh;
    };

    // Adds the grid and the panel in its place to `column` of `page`.
    ResourceGridBody(Options options, QWidget &page, QVBoxLayout &column);

    [[nodiscard]] ResourceGridView *grid() const { return m_grid; }
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_refresher; }

    // Empties the panel before a state is shown.
    void clear();
    // The error panel with `text` and a retry in the grid's place.
    void showError(const QString &text, std::function<void()> retry);
    // The notice `text` that a search found nothing, named `key` when given.
    void showNoMatch(const QString &text, const QString &key = {});
    // The grid with its skeleton tiles.
    void showSkeleton();
    void showTiles(GridResources resources);

private:
    void showPanel(QWidget *panel);

    ui::UiContext m_ui;
    ResourceGridView *m_grid = nullptr;
    ui::CustomRefresher *m_refresher = nullptr;
    QWidget *m_stateView = nullptr;
};

} // namespace lirva::app::components::cards
