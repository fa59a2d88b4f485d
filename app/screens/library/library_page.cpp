/*
 * Shows the user's library as a grid of tiles that follows one bloc. The constructor builds the
 * search and the grid, subscribes to the bloc, draws the state it already holds and then asks for
 * a load. A new bloc state and a changed search text both end in render(), which clears the grid
 * body and fills it again from scratch. The search text lives in the page and not in the bloc, so
 * filtering works on the list already loaded and sends no event.
 */
#include "app/screens/library/library_page.h"

#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/components/lookup/lookup_input.h"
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
    m_search =
        new components::lookup::DockedSearch(*this, kWideFrom, [this](bool compact, QWidget *box) {
            // Passes the page's current text, so a field built in either form starts from the same
            // query.
            return pageSearchControl(
                m_deps.ui, QStringLiteral("library"), m_query,
                [this](const QString &text) { setQuery(text); }, compact, box);
        });
    // Wide windows keep the search among the app bar's actions.
    frame.appBarActions =
        m_search->appBarActions({QStringLiteral("library_header_search_slot"),
                                 kLibrary.searchMaxWidth, QMargins(kLibrary.gap, 0, 0, 0)});
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = ui::marginlessColumn(this);
    column->addWidget(m_search->makeInlineRow(
        QMargins(kLibrary.gap, kLibrary.gap, kLibrary.gap, kLibrary.gap), kLibrary.searchMaxWidth));
    m_body = std::make_unique<components::cards::ResourceGridBody>(
        components::cards::ResourceGridBody::Options{
            .services = {.ui = m_deps.ui, .factory = m_deps.cards},
            .placeholders = kLibrary.skeletonDesktop,
            .gridKey = QStringLiteral("library_grid"),
            .refresh = [this]() { reload(true); }},
        *this, *column);
    ui::paintScaffoldGround(*this, m_deps.ui.theme, true);
    // Subscribed before reload(false), so the states that load brings reach render(). The call
    // below draws what the bloc holds now, without waiting for a change.
    m_deps.bloc->listen(this, [this](const app::library::LibraryState &state) { render(state); });
    render(m_deps.bloc->state());
    reload(false);
    m_search->relayout();
    setFocusPolicy(Qt::StrongFocus);
    // It takes the keyboard when it opens (for Ctrl+F): a screen reader
    // names it, where it heard a nameless frame.
    setAccessibleName(l10n::CustomLocalization().library_title());
    setFocus(Qt::OtherFocusReason);
}

LibraryPage::~LibraryPage() = default;

// Only posts the event. The result comes back through the listener to render(). The constructor
// passes false, the refresh and the error panel's retry pass true.
void LibraryPage::reload(bool force) {
    m_deps.bloc->add(std::make_shared<app::library::LoadLibraryEvent>(force));
}

// m_query is stored trimmed and compared trimmed, so typing a space after "jazz" redraws nothing,
// and a text of spaces counts as no search.
void LibraryPage::setQuery(const QString &query) {
    if (query.trimmed() == m_query) {
        return;
    }
    m_query = query.trimmed();
    render(m_deps.bloc->state());
}

void LibraryPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void LibraryPage::focusSearch() {
    m_search->focus();
}

void LibraryPage::render(const app::library::LibraryState &state) {
    m_body->clear();
    // Tested before the data, so a failed state shows the error panel even if it still carries a
    // list.
    if (state.status() == bloc::QvStateStatus::error) {
        m_body->showError(l10n::CustomLocalization().errorHttp(), [this] { reload(true); });
        return;
    }
    const std::optional<app::library::LibraryViewModel> &data = state.data();
    // A missing items list counts as not loaded yet, unlike an empty one, which goes on below. The
    // count of -1 tells "no list" from "a list with nothing in it".
    if (state.isLoading() || !data || !data->items) {
        m_body->showSkeleton();
        m_shown = -1;
        return;
    }
    const std::vector<app::library::LibraryPlaylist> visible =
        app::library::libraryFilter(*data->items, m_query);
    m_shown = int(visible.size());
    // Needs a search text: an empty library without one goes on to showTiles() with no tiles.
    if (visible.empty() && !m_query.isEmpty()) {
        m_body->showNoMatch(l10n::CustomLocalization().allPlNotFound(m_query),
                            QStringLiteral("library_search_empty"));
        return;
    }
    components::cards::GridResources resources;
    for (const app::library::LibraryPlaylist &playlist : visible) {
        // A playlist that toPlaylist turns into nothing gets no tile, and without the function
        // there are no tiles at all.
        if (std::optional<apple::Playlist> tile =
                m_deps.toPlaylist ? m_deps.toPlaylist(playlist) : std::nullopt) {
            // The grid draws playlists by their catalogue type.
            tile->type = QStringLiteral("playlists");
            resources.push_back(std::make_shared<apple::Playlist>(std::move(*tile)));
        }
    }
    m_body->showTiles(std::move(resources));
}

} // namespace lirva::app::screens::library
