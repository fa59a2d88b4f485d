#include "app/screens/library/library_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/glyph.h"
#include "app/components/input_search.h"
#include "app/components/state_panels.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/page_frame.h"
#include "app/l10n/custom_localization.h"
#include "app/library/library_order.h"
#include "app/screens/library/library_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::library {

LibraryPage::LibraryPage(LibraryPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("library_page"));
    const l10n::CustomLocalization texts;
    core::ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("library_page_scaffold");
    core::ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    components::InputSearchOptions options;
    options.hint = texts.allPlSearch();
    options.showSearchGlyph = true;
    options.fieldKey = QStringLiteral("library_search_input");
    options.onChanged = [this](const QString &text) { setQuery(text); };
    auto *search = new components::InputSearch(m_deps.ui, options, this);
    search->setMaximumWidth(kLibrary.searchMaxWidth);
    auto *searchBox = new QWidget(this);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(kLibrary.gap, kLibrary.gap, kLibrary.gap, kLibrary.gap);
    searchRow->addWidget(search);
    searchRow->addStretch(1);
    column->addWidget(searchBox);
    components::cards::ResourceCardServices services{.ui = m_deps.ui,
                                                     .factory = m_deps.cards,
                                                     .stations = nullptr,
                                                     .loader = nullptr,
                                                     .clock = nullptr};
    m_grid = new components::cards::ResourceGridView(
        services, std::nullopt, kLibrary.skeletonDesktop, QStringLiteral("library_grid"), this);
    column->addWidget(m_grid, 1);
    m_stateView = new QWidget(this);
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    column->addWidget(m_stateView, 1);
    setAutoFillBackground(true);
    const auto applyGround = [this]() {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, m_deps.ui.theme.theme().scaffoldBackground);
        ground.setColor(QPalette::WindowText, m_deps.ui.theme.theme().colors.onSurface);
        setPalette(ground);
    };
    applyGround();
    connect(&m_deps.ui.theme, &core::theme::CustomTheme::themeChanged, this, applyGround);
    m_deps.bloc->listen(this, [this](const app::library::LibraryState &state) { render(state); });
    render(m_deps.bloc->state());
    reload(false);
}

void LibraryPage::reload(bool force) {
    m_deps.bloc->add(std::make_shared<app::library::LoadLibraryEvent>(force));
}

void LibraryPage::setQuery(const QString &query) {
    if (query.trimmed() == m_query) {
        return;
    }
    m_query = query.trimmed();
    render(m_deps.bloc->state());
}

void LibraryPage::render(const app::library::LibraryState &state) {
    QLayout *layout = m_stateView->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (state.status() == bloc::QvStateStatus::error) {
        m_grid->hide();
        layout->addWidget(components::errorStatePanel(
            m_deps.ui, l10n::CustomLocalization().errorHttp(), [this] { reload(true); },
            m_stateView));
        m_stateView->show();
        return;
    }
    const std::optional<app::library::LibraryViewModel> &data = state.data();
    if (state.isLoading() || !data || !data->items) {
        m_stateView->hide();
        m_grid->show();
        m_grid->setResources(std::nullopt);
        m_shown = -1;
        return;
    }
    const std::vector<app::library::LibraryPlaylist> visible =
        app::library::libraryFilter(*data->items, m_query);
    m_shown = int(visible.size());
    if (visible.empty() && !m_query.isEmpty()) {
        m_grid->hide();
        auto *empty = new components::cards::Empty(
            m_deps.ui, l10n::CustomLocalization().allPlNotFound(m_query),
            components::Glyph::searchOff, m_stateView);
        empty->setObjectName(QStringLiteral("library_search_empty"));
        layout->addWidget(empty);
        m_stateView->show();
        return;
    }
    m_stateView->hide();
    components::cards::GridResources resources;
    for (const app::library::LibraryPlaylist &playlist : visible) {
        if (std::optional<apple::Playlist> tile =
                m_deps.toPlaylist ? m_deps.toPlaylist(playlist) : std::nullopt) {
            // The grid draws playlists by their catalogue type.
            tile->type = QStringLiteral("playlists");
            resources.push_back(std::make_shared<apple::Playlist>(std::move(*tile)));
        }
    }
    m_grid->setResources(std::move(resources));
    m_grid->show();
}

} // namespace lirva::app::screens::library
