#include "app/screens/library/top_playlist_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/glyph.h"
#include "app/components/input_search.h"
#include "app/components/state_panels.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/page_frame.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/library/library_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::library {

std::vector<apple::Playlist> topPlaylistVisible(const app::charts::TopPlaylistModel &model,
                                                const QString &query, const QString &allTitle) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return model.dataPlaylistsWithAll(allTitle);
    }
    std::vector<apple::Playlist> kept;
    if (model.playlist && model.playlist->data) {
        for (const apple::Playlist &playlist : *model.playlist->data) {
            if (playlist.attributes &&
                playlist.attributes->searchText().toLower().contains(wanted)) {
                kept.push_back(playlist);
            }
        }
    }
    return kept;
}

TopPlaylistPage::TopPlaylistPage(TopPlaylistPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("top_playlist_page"));
    const l10n::CustomLocalization texts;
    core::ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("top_playlist_page_scaffold");
    core::ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    components::InputSearchOptions options;
    options.hint = texts.allPlSearch();
    options.showSearchGlyph = true;
    options.fieldKey = QStringLiteral("top_playlist_search_input");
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
    m_grid =
        new components::cards::ResourceGridView(services, std::nullopt, kLibrary.skeletonDesktop,
                                                QStringLiteral("top_playlist_grid"), this);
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
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { loadMoreIfNear(); });
    m_deps.bloc->listen(this,
                        [this](const app::charts::TopPlaylistState &state) { render(state); });
    render(m_deps.bloc->state());
    m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
}

void TopPlaylistPage::setQuery(const QString &query) {
    if (query.trimmed() == m_query) {
        return;
    }
    m_query = query.trimmed();
    render(m_deps.bloc->state());
}

void TopPlaylistPage::loadMoreIfNear() {
    const app::charts::TopPlaylistState &state = m_deps.bloc->state();
    if (state.isLoading() || !state.data() || state.data()->hasReachedMax) {
        return;
    }
    const QScrollBar *bar = m_grid->verticalScrollBar();
    if (bar->maximum() - bar->value() < kLibrary.pagingMargin) {
        m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
    }
}

void TopPlaylistPage::render(const app::charts::TopPlaylistState &state) {
    QLayout *layout = m_stateView->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const l10n::CustomLocalization texts;
    const std::optional<app::charts::TopPlaylistModel> &data = state.data();
    const bool emptyChart = !state.isLoading() && !state.error() && data && data->count() == 0;
    if (state.status() == bloc::QvStateStatus::error || emptyChart ||
        state.status() == bloc::QvStateStatus::empty) {
        m_grid->hide();
        layout->addWidget(components::errorStatePanel(
            m_deps.ui, texts.topPlNo(),
            [this] { m_deps.bloc->add(std::make_shared<app::charts::RefreshTopPlaylistEvent>()); },
            m_stateView));
        m_stateView->show();
        m_shown = 0;
        return;
    }
    if (!data) {
        m_stateView->hide();
        m_grid->show();
        m_grid->setResources(std::nullopt);
        m_shown = -1;
        return;
    }
    const std::vector<apple::Playlist> visible =
        topPlaylistVisible(*data, m_query, texts.topPlAll());
    m_shown = int(visible.size());
    if (visible.empty() && !m_query.isEmpty()) {
        m_grid->hide();
        auto *empty = new components::cards::Empty(m_deps.ui, texts.allPlNotFound(m_query),
                                                   components::Glyph::searchOff, m_stateView);
        empty->setObjectName(QStringLiteral("top_playlist_search_empty"));
        layout->addWidget(empty);
        m_stateView->show();
        return;
    }
    m_stateView->hide();
    components::cards::GridResources resources;
    for (const apple::Playlist &playlist : visible) {
        resources.push_back(std::make_shared<apple::Playlist>(playlist));
    }
    m_grid->setResources(std::move(resources));
    m_grid->show();
}

} // namespace lirva::app::screens::library
