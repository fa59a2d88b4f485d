/*
 * Shows the playlists as a grid that a typed query narrows, and offers a random pick from the same
 * narrowed set. The query lives in the random source rather than in the page: typing stores it
 * there, then the page draws again from the bloc's current state without loading. Loads go to the
 * bloc as events and return through the listener into render(). Page and source share one filter
 * function, so the same playlists and query give both the same result.
 */
#include "app/screens/playlist/all_playlist_page.h"

#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/components/lookup/lookup_input.h"
#include "app/l10n/custom_localization.h"
#include "app/l10n/text_case.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {

// Keeps the list's order. A blank query such as "   " returns everything, including playlists
// without attributes, while a real query drops those, as they have no text to match. The query is
// trimmed before matching, so " jazz " finds what "jazz" finds.
std::vector<apple::Playlist> filterAllPlaylists(const std::vector<apple::Playlist> &playlists,
                                                const QString &query, const QString &localeName) {
    if (query.trimmed().isEmpty()) {
        return playlists;
    }
    std::vector<apple::Playlist> kept;
    for (const apple::Playlist &playlist : playlists) {
        if (!playlist.attributes) {
            continue;
        }
        const QString text = playlist.attributes->searchText();
        if (!text.trimmed().isEmpty() && l10n::searchMatches(text, query.trimmed(), localeName)) {
            kept.push_back(playlist);
        }
    }
    return kept;
}

// Passes each bloc state on as changed(), whether or not the visible set differs, so listeners
// should read the values again.
AllPlaylistRandomSource::AllPlaylistRandomSource(std::shared_ptr<catalogue::AllPlaylistBloc> bloc,
                                                 std::function<int()> version, QObject *parent)
    : RandomPlaylistSource(parent), m_bloc(std::move(bloc)), m_version(std::move(version)) {
    m_bloc->listen(this, [this](const catalogue::AllPlaylistState &) { emit changed(); });
}

bool AllPlaylistRandomSource::hasData() const {
    return m_bloc->state().data().has_value();
}

void AllPlaylistRandomSource::load() {
    // -1 is sent when no version callback was supplied, as in the page's own reload().
    m_bloc->add(std::make_shared<catalogue::LoadAllPlaylistEvent>(m_version ? m_version() : -1));
}

// Before the first data this is an empty list, not an error; hasData() tells that apart from a
// query that matches nothing.
std::vector<apple::Playlist> AllPlaylistRandomSource::visible() const {
    const std::optional<catalogue::AllPlaylistViewModel> &data = m_bloc->state().data();
    return data ? filterAllPlaylists(data->playlists, m_query) : std::vector<apple::Playlist>{};
}

// Filters the whole list on each call, so avoid it in tight loops.
int AllPlaylistRandomSource::visibleCount() const {
    return int(visible().size());
}

// Sends the filtered list along with the event, so the pick stays within what the query leaves.
void AllPlaylistRandomSource::openRandom() {
    m_bloc->add(std::make_shared<catalogue::RandomAllPlaylistEvent>(visible()));
}

void AllPlaylistRandomSource::setQuery(const QString &query) {
    // An unchanged query emits nothing. The comparison is exact: going from "jazz" to "jazz "
    // still emits changed(), though the filter gives the same list.
    if (query == m_query) {
        return;
    }
    m_query = query;
    emit changed();
}

// Builds the search, the notice and the body first, because render() and relayout() use all three.
// Only then does it listen to the bloc, draw the current state and ask for a reload, so a list
// that is already loaded appears without waiting.
AllPlaylistPage::AllPlaylistPage(AllPlaylistPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("all_playlist_page"));
    const l10n::CustomLocalization texts;
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("all_playlists_page");
    // The random pick is the app bar's action of this destination: the
    // frame adds it beside notifications and settings. Wide windows keep
    // the search among the app bar's actions too.
    m_search =
        new components::lookup::DockedSearch(*this, kWideFrom, [this](bool compact, QWidget *box) {
            return searchControl(compact, box);
        });
    frame.appBarActions =
        m_search->appBarActions({QStringLiteral("all_playlists_header_search_slot"),
                                 kPlaylist.searchSlot, QMargins(kPlaylist.gap, 0, 0, 0)},
                                [this]() { relayout(); });
    ui::PageFrame::attach(*this, std::move(frame));
    const auto &theme = m_deps.ui.theme.theme();
    auto *column = ui::marginlessColumn(this);
    column->addWidget(m_search->makeInlineRow(
        QMargins(kPlaylist.gap, kPlaylist.gap, kPlaylist.gap, kPlaylist.gap), std::nullopt));
    // Added to the column before the body is made, which places it between the search row and the
    // grid. It starts hidden, and render() decides when it shows.
    m_notice = new QLabel(texts.errorHttp(), this);
    m_notice->setObjectName(QStringLiteral("all_playlists_refresh_failed"));
    m_notice->setFont(theme.font(theme.text.bodyMedium));
    m_notice->setContentsMargins(kPlaylist.side, 0, kPlaylist.side, kPlaylist.gap);
    ui::setTextColor(*m_notice, theme.hint);
    m_notice->hide();
    column->addWidget(m_notice);
    m_body = std::make_unique<components::cards::ResourceGridBody>(
        components::cards::ResourceGridBody::Options{
            .services = {.ui = m_deps.ui, .factory = m_deps.cards, .loader = m_deps.loader},
            .placeholders = kPlaylist.allPlaylistsPlaceholdersNarrow,
            .gridKey = QStringLiteral("all_playlists_grid"),
            .refresh = [this]() { reload(); }},
        *this, *column);
    ui::paintScaffoldGround(*this, m_deps.ui.theme);
    m_deps.bloc->listen(this, [this](const catalogue::AllPlaylistState &state) { render(state); });
    render(m_deps.bloc->state());
    // Every opening loads the list again (a reload keeps the tiles shown).
    reload();
    relayout();
    setFocusPolicy(Qt::StrongFocus);
    // It takes the keyboard when it opens: a screen reader names it, where
    // it heard a nameless frame.
    setAccessibleName(l10n::CustomLocalization().navAllPlaylists());
    setFocus(Qt::OtherFocusReason);
}

AllPlaylistPage::~AllPlaylistPage() = default;

void AllPlaylistPage::reload() {
    m_deps.bloc->add(
        std::make_shared<catalogue::LoadAllPlaylistEvent>(m_deps.version ? m_deps.version() : -1));
}

// Makes the search field in its compact or wide form. Starting from the source's query lets a
// newly made field show the text that is already filtering the grid.
components::lookup::LookupInput *AllPlaylistPage::searchControl(bool compact, QWidget *parent) {
    components::lookup::LookupInputOptions options;
    options.compact = compact;
    options.initialText = m_deps.source != nullptr ? m_deps.source->query() : QString();
    options.onQuery = [this](const QString &text) { setQuery(text); };
    options.motionKey = QStringLiteral("all_playlists_search_control_motion");
    options.inputKey = QStringLiteral("all_playlists_search_input");
    options.launchKey = QStringLiteral("all_playlists_search_launch_button");
    auto *input = new components::lookup::LookupInput(m_deps.ui, std::move(options), parent);
    // The field shows once the list to filter is there.
    input->setStatus(m_deps.bloc->state().data() ? components::lookup::LookupStatus::data
                                                 : components::lookup::LookupStatus::loading);
    return input;
}

void AllPlaylistPage::setQuery(const QString &query) {
    if (m_deps.source != nullptr) {
        m_deps.source->setQuery(query);
    }
    // Draws directly from the state at hand: a new query needs no load.
    render(m_deps.bloc->state());
}

// Picks the placeholder count by the width of the whole window, not of the page, which may be
// narrower when it shares the window. The page's own width counts only when it is the window
// itself.
void AllPlaylistPage::relayout() {
    m_search->relayout();
    const QWidget *top = window();
    const int width = top != nullptr && top != this ? top->width() : this->width();
    grid()->setFallbackCount(width >= kPlaylist.desktopFrom
                                 ? kPlaylist.allPlaylistsPlaceholdersDesktop
                                 : kPlaylist.allPlaylistsPlaceholdersNarrow);
}

void AllPlaylistPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void AllPlaylistPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The page may have been put into another window since it was built, so the width is measured
    // again.
    relayout();
    setFocus(Qt::OtherFocusReason);
}

void AllPlaylistPage::focusSearch() {
    m_search->focus();
}

// Replaces the body with exactly one of: the error, the skeleton, the no-match message or the
// tiles. The cases are tested in that order and each of the first three returns, so a new case
// must do the same.
void AllPlaylistPage::render(const catalogue::AllPlaylistState &state) {
    m_body->clear();
    // An error status outranks data: the error replaces the grid even if a list is present. A
    // failed refresh that leaves the list usable arrives as refreshFailed instead, and keeps the
    // tiles with the notice above them.
    const components::lookup::LookupStatus status =
        state.status() == bloc::QvStateStatus::error ? components::lookup::LookupStatus::error
        : state.data()                               ? components::lookup::LookupStatus::data
                                                     : components::lookup::LookupStatus::loading;
    m_search->setStatus(status);
    if (state.status() == bloc::QvStateStatus::error) {
        m_notice->hide();
        m_body->showError(l10n::CustomLocalization().errorHttp(), [this] { reload(); });
        return;
    }
    const std::optional<catalogue::AllPlaylistViewModel> &data = state.data();
    m_notice->setVisible(data && data->refreshFailed);
    if (!data) {
        m_body->showSkeleton();
        // -1 stands for no list yet, as opposed to 0 for a list with nothing visible.
        m_shown = -1;
        return;
    }
    const QString query = m_deps.source != nullptr ? m_deps.source->query() : QString();
    const std::vector<apple::Playlist> visible = filterAllPlaylists(data->playlists, query);
    m_shown = int(visible.size());
    // The no-match message needs a query to name. An empty list without a query goes on to
    // showTiles() with no tiles.
    if (visible.empty() && !query.trimmed().isEmpty()) {
        m_body->showNoMatch(l10n::CustomLocalization().allPlNotFound(query.trimmed()));
        return;
    }
    components::cards::GridResources resources;
    resources.reserve(visible.size());
    for (const apple::Playlist &playlist : visible) {
        // Each tile gets its own shared copy, because `visible` is gone when this function
        // returns.
        resources.push_back(std::make_shared<apple::Playlist>(playlist));
    }
    m_body->showTiles(std::move(resources));
}

} // namespace lirva::app::screens::playlist
