#include "app/screens/library/library_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/glyph.h"
#include "app/components/lookup/app_bar_search_slot.h"
#include "app/components/lookup/lookup_input.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/library/library_order.h"
#include "app/screens/library/library_style.h"
#include "app/screens/library/page_search_control.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::library {

LibraryPage::LibraryPage(LibraryPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("library_page"));
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("library_page_scaffold");
    QPointer<LibraryPage> self(this);
    // Wide windows keep the search among the app bar's actions.
    frame.appBarActions = components::lookup::appBarSearchActions(
        {QStringLiteral("library_header_search_slot"), kLibrary.searchMaxWidth,
         QMargins(kLibrary.gap, 0, 0, 0)},
        [self]() { return self && self->isWide(); },
        [self](QWidget *box) {
            self->m_appBarSearch = self->searchControl(true, box);
            self->relayout();
            return self->m_appBarSearch.data();
        });
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_inlineBox = new QWidget(this);
    auto *searchRow = new QHBoxLayout(m_inlineBox);
    searchRow->setContentsMargins(kLibrary.gap, kLibrary.gap, kLibrary.gap, kLibrary.gap);
    m_inline = searchControl(false, m_inlineBox);
    m_inline->setMaximumWidth(kLibrary.searchMaxWidth);
    searchRow->addWidget(m_inline);
    searchRow->addStretch(1);
    column->addWidget(m_inlineBox);
    components::cards::ResourceCardServices services{.ui = m_deps.ui,
                                                     .factory = m_deps.cards,
                                                     .stations = nullptr,
                                                     .loader = nullptr,
                                                     .clock = nullptr};
    m_grid = new components::cards::ResourceGridView(
        services, std::nullopt, kLibrary.skeletonDesktop, QStringLiteral("library_grid"), this);
    // The grid lies on the page's plain ground: painting it itself, a scroll
    // moves the tiles already painted instead of painting the page again.
    m_grid->setOpaque(true);
    m_refresher = new ui::CustomRefresher(
        m_deps.ui, m_grid, [this]() { reload(true); }, {}, this);
    column->addWidget(m_refresher, 1);
    m_stateView = new QWidget(this);
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    column->addWidget(m_stateView, 1);
    ui::paintScaffoldGround(*this, m_deps.ui.theme, true);
    ui::addFindShortcuts(*this, [this]() { focusSearch(); });
    m_deps.bloc->listen(this, [this](const app::library::LibraryState &state) { render(state); });
    render(m_deps.bloc->state());
    reload(false);
    relayout();
    setFocusPolicy(Qt::StrongFocus);
    // It takes the keyboard when it opens (for Ctrl+F): a screen reader
    // names it, where it heard a nameless frame.
    setAccessibleName(l10n::CustomLocalization().library_title());
    setFocus(Qt::OtherFocusReason);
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

bool LibraryPage::isWide() const {
    return ui::windowAtLeast(*this, kWideFrom);
}

components::lookup::LookupInput *LibraryPage::searchControl(bool compact, QWidget *parent) {
    return pageSearchControl(
        m_deps.ui, QStringLiteral("library"), m_query,
        [this](const QString &text) { setQuery(text); }, compact, parent);
}

void LibraryPage::relayout() {
    m_inlineBox->setVisible(!isWide() || !m_appBarSearch);
}

void LibraryPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void LibraryPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
    setFocus(Qt::OtherFocusReason);
}

void LibraryPage::focusSearch() {
    if (m_inlineBox->isVisible()) {
        m_inline->expandAndFocus();
    } else if (m_appBarSearch) {
        m_appBarSearch->expandAndFocus();
    }
}

void LibraryPage::render(const app::library::LibraryState &state) {
    QLayout *layout = m_stateView->layout();
    ui::deleteLayoutItems(*layout);
    if (state.status() == bloc::QvStateStatus::error) {
        m_refresher->hide();
        layout->addWidget(components::errorStatePanel(
            m_deps.ui, l10n::CustomLocalization().errorHttp(), [this] { reload(true); },
            m_stateView));
        m_stateView->show();
        return;
    }
    const std::optional<app::library::LibraryViewModel> &data = state.data();
    if (state.isLoading() || !data || !data->items) {
        m_stateView->hide();
        m_refresher->show();
        m_grid->setResources(std::nullopt);
        m_shown = -1;
        return;
    }
    const std::vector<app::library::LibraryPlaylist> visible =
        app::library::libraryFilter(*data->items, m_query);
    m_shown = int(visible.size());
    if (visible.empty() && !m_query.isEmpty()) {
        m_refresher->hide();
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
    m_refresher->show();
}

} // namespace lirva::app::screens::library
