/*
 * Shows the results of one search kind as a stack of four views: pending, placeholder, error and
 * content. render() picks the view from the bloc's state and the query the page expects, and runs
 * when either changes. Content is filled per kind: songs and artists append when the same query
 * has grown and start over otherwise, while the grid is given its whole list again. Scrolling near
 * the end asks the bloc for the next page, whose arrival comes back through render().
 */
#include "app/screens/search/search_results.h"

#include "app/apple/song/song_isrc_group.h"
#include "app/catalogue/search_bloc.h"
#include "app/components/cards/empty_views.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/search/search_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::search {
namespace {

using catalogue::SearchType;

QScrollArea *searchResultsEmptyArea(QWidget *parent, const QString &key) {
    auto *area = ui::plainScrollArea(parent);
    area->setObjectName(key);
    return area;
}

QString searchResultsGridKey(SearchType type) {
    return type == SearchType::albums ? QStringLiteral("albumSearchS")
                                      : QStringLiteral("playlistSearch");
}

} // namespace

SearchResults::SearchResults(SearchResultsDeps deps, catalogue::TypeSearchBloc &bloc,
                             QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_bloc(bloc) {
    setObjectName(QStringLiteral("search_results_") + catalogue::searchTypeName(bloc.type()));
    // The views come first: render() switches the stack between widgets that setupViews() makes.
    setupViews();
    m_bloc.listen(this, [this](const catalogue::TypeSearchState &) { render(); });
    render();
}

SearchResults::~SearchResults() = default;

// Builds the pending and the content view for the bloc's kind. The placeholder and the error view
// are made when first needed, because their content depends on the query.
void SearchResults::setupViews() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    const SearchType type = m_bloc.type();
    switch (type) {
    case SearchType::songs: {
        // The list needs all three services. Without them m_model is not set, and fillSongs() and
        // goToSong() return early on that.
        if (m_deps.songs && m_deps.songStore && m_deps.host) {
            const components::song::SongListDeps listDeps{*m_deps.songs, *m_deps.songStore,
                                                          *m_deps.host};
            auto *pendingList =
                new components::song::SongListView(m_deps.ui, listDeps, {}, m_stack);
            pendingList->setObjectName(QStringLiteral("search_pending_query"));
            // Rows of no song: the rows paint them as loading rows.
            pendingList->songs().setSongs(std::vector<components::song::SongListEntry>(
                static_cast<std::size_t>(kSearch.pendingSongRows)));
            m_pending = pendingList;
            components::song::SongRowOptions options;
            options.hooks.play = [this](const apple::SongPtr &song) {
                // The state is read at the tap, not when the list is built, so the callback gets
                // the results as they are then, with the pages loaded since.
                const auto &data = m_bloc.state().data();
                if (data && m_deps.playSong) {
                    m_deps.playSong(song, *data);
                }
            };
            m_list = new components::song::SongListView(m_deps.ui, listDeps, std::move(options),
                                                        m_stack);
            m_list->setObjectName(QStringLiteral("search_songs_list"));
            m_model = &m_list->songs();
            m_content = m_list;
            // The search bloc pages its results: the end of the list asks it.
            watchScroll(m_list);
        } else {
            // Without the song services the tab keeps its states, with no rows.
            m_pending = searchResultsEmptyArea(m_stack, QStringLiteral("search_pending_query"));
            m_content = searchResultsEmptyArea(m_stack, QStringLiteral("search_songs_list"));
        }
        break;
    }
    case SearchType::albums:
    case SearchType::playlists: {
        // Read once, while the view is built: resizing the window later does not change the number
        // of loading tiles.
        const int fallback = window() != nullptr && window()->width() >= kSearch.desktopFrom
                                 ? kSearch.pendingTilesDesktop
                                 : kSearch.pendingTilesNarrow;
        auto *pendingGrid = new components::cards::ResourceGridView(
            m_deps.cards, std::nullopt, fallback, QStringLiteral("search_pending_grid"), m_stack);
        pendingGrid->setObjectName(QStringLiteral("search_pending_query"));
        m_pending = pendingGrid;
        // Starts with an empty list, unlike the pending grid above, which is given no list at all.
        m_grid = new components::cards::ResourceGridView(
            m_deps.cards, components::cards::GridResources{}, fallback, searchResultsGridKey(type),
            m_stack);
        m_grid->setObjectName(searchResultsGridKey(type));
        m_content = m_grid;
        watchScroll(m_grid);
        break;
    }
    case SearchType::artists: {
        auto *pending = new QWidget(m_stack);
        pending->setObjectName(QStringLiteral("search_pending_query"));
        auto *pendingColumn = new QVBoxLayout(pending);
        pendingColumn->addWidget(
            new components::skeletons::LoadingHeart(kSearch.loadingHeart, std::nullopt, pending), 0,
            Qt::AlignHCenter | Qt::AlignTop);
        pendingColumn->addStretch(1);
        m_pending = pending;
        m_artistScroll = ui::plainScrollArea(m_stack);
        m_artistScroll->setObjectName(QStringLiteral("search_artists_list"));
        m_artistScroll->setWidgetResizable(true);
        m_artistScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *body = new QWidget(m_artistScroll);
        m_artistRows = ui::marginlessColumn(body);
        m_artistHeart =
            new components::skeletons::LoadingHeart(kSearch.loadingHeart, std::nullopt, body);
        // The heart and the stretch have to stay the last two items of this column. fillArtists()
        // counts on it when it inserts rows before them and when it clears the rows.
        m_artistRows->addWidget(m_artistHeart, 0, Qt::AlignHCenter);
        m_artistRows->addStretch(1);
        m_artistScroll->setWidget(body);
        m_content = m_artistScroll;
        watchScroll(m_artistScroll);
        break;
    }
    }
    m_stack->addWidget(m_pending);
    m_stack->addWidget(m_content);
}

// Asks for more when the bar comes within pageAheadPx of its end. With a maximum of 2000 and a
// margin of, say, 300 that is from 1700 on. A maximum of 0 means there is nothing to scroll, and
// no page is asked for.
void SearchResults::watchScroll(QAbstractScrollArea *area) {
    QScrollBar *bar = area->verticalScrollBar();
    const auto check = [this, bar]() {
        if (bar->maximum() > 0 && bar->value() >= bar->maximum() - kSearch.pageAheadPx) {
            loadMore();
        }
    };
    connect(bar, &QScrollBar::valueChanged, this, check);
}

// Called for many scroll steps in a row. The loading check keeps that to one request at a time,
// and the end check stops asking once the kind has no further pages.
void SearchResults::loadMore() {
    const catalogue::TypeSearchState &state = m_bloc.state();
    const auto &data = state.data();
    if (state.isLoading() || state.error() || !data || !data->query || data->query->isEmpty() ||
        data->model.isEnd(m_bloc.type())) {
        return;
    }
    // Uses the query of the results on show, so that the next page continues those rows; true asks
    // for the following page, where the retry in showError() passes false.
    m_bloc.load(data->query, true);
}

// The page passes its draft on each refresh, so an unchanged query returns early. Trimming first
// makes "sun " the same as "sun", and a typed space does not redraw anything.
void SearchResults::setExpectedQuery(const QString &query) {
    const QString trimmed = query.trimmed();
    if (trimmed == m_expected) {
        return;
    }
    m_expected = trimmed;
    render();
}

// True while the bloc's data is not yet for the expected query: with "sun" expected and "su"
// loaded the old rows give way to the loading view. An error ends the wait, and an empty
// expectation has nothing to wait for.
bool SearchResults::isWaiting(const catalogue::TypeSearchState &state) const {
    if (m_expected.isEmpty() || state.error()) {
        return false;
    }
    const auto &data = state.data();
    return !data || !data->query || data->query->trimmed() != m_expected;
}

// The order of the checks matters. Waiting comes first, so that older results are not shown under
// a new query; the error comes before the data, so that a failure shows even when the state still
// holds rows. No results during a load count as pending, and only after it as nothing found.
void SearchResults::render() {
    const catalogue::TypeSearchState &state = m_bloc.state();
    if (isWaiting(state)) {
        show(View::pending);
        return;
    }
    if (state.error()) {
        showError();
        return;
    }
    const auto &data = state.data();
    if (!data) {
        if (state.isLoading()) {
            show(View::pending);
        } else {
            showPlaceholder(std::nullopt);
        }
        return;
    }
    if (data->model.count(m_bloc.type()) == 0) {
        if (state.isLoading()) {
            show(View::pending);
        } else {
            showPlaceholder(data->query);
        }
        return;
    }
    // While a next page loads, what is shown stays.
    showContent(*data);
}

// Only switches the stack. The placeholder and the error view must have been made by then, which
// showPlaceholder() and showError() do before calling this.
void SearchResults::show(View view) {
    switch (view) {
    case View::pending:
        m_stack->setCurrentWidget(m_pending);
        break;
    case View::placeholder:
        m_stack->setCurrentWidget(m_placeholder);
        break;
    case View::error:
        m_stack->setCurrentWidget(m_error);
        break;
    case View::content:
        m_stack->setCurrentWidget(m_content);
        break;
    }
}

void SearchResults::showPlaceholder(const std::optional<QString> &query) {
    // A blank query is treated as none, so the placeholder does not name an empty text.
    const std::optional<QString> shown =
        query && !query->trimmed().isEmpty() ? query : std::optional<QString>();
    // Rebuilt only for another query. The flag tells a placeholder without a query from one that
    // was never built, since both have no query stored.
    if (!m_placeholderBuilt || m_placeholderQuery != shown) {
        if (m_placeholder) {
            m_stack->removeWidget(m_placeholder);
            m_placeholder->deleteLater();
        }
        m_placeholder = new components::cards::EmptySearchResults(m_deps.ui, shown, m_stack);
        m_stack->addWidget(m_placeholder);
        m_placeholderQuery = shown;
        m_placeholderBuilt = true;
    }
    show(View::placeholder);
}

void SearchResults::showError() {
    if (m_error) {
        // Taken off the stack now but deleted later, so that a click handler still running in the
        // old panel can finish.
        m_stack->removeWidget(m_error);
        m_error->deleteLater();
    }
    // The retry starts the kind's query over, from its first page.
    const auto &data = m_bloc.state().data();
    // The fallback for the retry. The button reads m_expected when it is clicked and uses this
    // query only if nothing is expected then.
    const QString query = data && data->query ? *data->query : m_expected;
    auto *panel = components::errorStatePanel(
        m_deps.ui, l10n::CustomLocalization().errorHttp(),
        [this, query]() { m_bloc.load(m_expected.isEmpty() ? query : m_expected, false); });
    auto *view = new components::ModernStateView(m_deps.ui.theme, panel, m_stack);
    view->setObjectName(QStringLiteral("search_error"));
    m_error = view;
    m_stack->addWidget(m_error);
    show(View::error);
}

void SearchResults::showContent(const catalogue::SearchViewModel &model) {
    switch (m_bloc.type()) {
    case SearchType::songs:
        fillSongs(model);
        break;
    case SearchType::albums:
    case SearchType::playlists:
        fillGrid(model);
        break;
    case SearchType::artists:
        fillArtists(model);
        break;
    }
    // Set after the fill: the fill functions compare the old value with the new query to tell a
    // further page from a new search.
    m_contentQuery = model.query;
    show(View::content);
}

// Groups the songs by ISRC and keeps the rows that are already there when the list has merely
// grown. Example: after keys a, b the new keys a, b, c append c alone and leave the scroll
// position, while a, x, c replace everything and go back to the top.
void SearchResults::fillSongs(const catalogue::SearchViewModel &model) {
    if (!m_model || !model.model.songs || !model.model.songs->data) {
        return;
    }
    const std::vector<apple::SongIsrcGroup> groups =
        apple::groupSongsByIsrc(*model.model.songs->data);
    std::vector<QString> keys;
    keys.reserve(groups.size());
    for (const apple::SongIsrcGroup &group : groups) {
        // A missing song or id gives an empty key, so that keys and groups keep matching
        // positions.
        keys.push_back(group.song ? group.song->id.value_or(QString()) : QString());
    }
    // The size has to be compared before std::equal, which reads as many new keys as there are old
    // ones and would run past the end of a shorter list.
    const bool continues = m_contentQuery == model.query && keys.size() >= m_songKeys.size() &&
                           std::equal(m_songKeys.begin(), m_songKeys.end(), keys.begin());
    std::vector<components::song::SongListEntry> entries;
    const std::size_t from = continues ? m_songKeys.size() : 0;
    for (std::size_t i = from; i < groups.size(); ++i) {
        entries.push_back({groups[i].song, groups[i].count});
    }
    if (continues) {
        m_model->appendSongs(std::move(entries));
    } else {
        m_model->setSongs(std::move(entries));
        m_list->scrollToTop();
    }
    m_songKeys = std::move(keys);
}

void SearchResults::fillGrid(const catalogue::SearchViewModel &model) {
    components::cards::GridResources resources;
    if (m_bloc.type() == SearchType::albums && model.model.albums && model.model.albums->data) {
        for (const apple::Album &album : *model.model.albums->data) {
            // Each cell gets its own copy, so the grid does not depend on the bloc's data, which
            // changes with the next state.
            resources.push_back(std::make_shared<const apple::Album>(album));
        }
    }
    if (m_bloc.type() == SearchType::playlists && model.model.playlists &&
        model.model.playlists->data) {
        for (const apple::Playlist &playlist : *model.model.playlists->data) {
            resources.push_back(std::make_shared<const apple::Playlist>(playlist));
        }
    }
    // The same query with the same number of cells leaves the grid as it is, so state changes that
    // add nothing do not rebuild the tiles. The resources themselves are not compared.
    if (m_grid->cellCount() == static_cast<int>(resources.size()) &&
        m_contentQuery == model.query) {
        return;
    }
    m_grid->setResources(std::move(resources));
}

// Follows the same rule as fillSongs(): if the old ids are the start of the new ones, rows are
// added for the rest; otherwise all rows are made again.
void SearchResults::fillArtists(const catalogue::SearchViewModel &model) {
    if (!model.model.artists || !model.model.artists->data) {
        return;
    }
    const std::vector<apple::Artist> &artists = *model.model.artists->data;
    std::vector<QString> keys;
    for (const apple::Artist &artist : artists) {
        keys.push_back(artist.id.value_or(QString()));
    }
    const bool continues = m_contentQuery == model.query && keys.size() >= m_artistKeys.size() &&
                           std::equal(m_artistKeys.begin(), m_artistKeys.end(), keys.begin());
    QWidget *body = m_artistScroll->widget();
    if (!continues) {
        // Everything but the trailing heart and stretch goes.
        while (m_artistRows->count() > 2) {
            // takeAt() gives up only the layout item, which is now ours to delete; the row widget
            // belongs to its parent and has to be removed separately.
            QLayoutItem *item = m_artistRows->takeAt(0);
            if (QWidget *row = item->widget()) {
                row->deleteLater();
            }
            delete item;
        }
        m_artistScroll->verticalScrollBar()->setValue(0);
    }
    const std::size_t from = continues ? m_artistKeys.size() : 0;
    for (std::size_t i = from; i < artists.size(); ++i) {
        // The position among all artists, so it goes on counting across pages.
        const int index = static_cast<int>(i);
        QWidget *row = nullptr;
        if (m_deps.artistRow) {
            row = m_deps.artistRow(artists[i], index, body);
        }
        // Also covers a row builder that returned nothing: the artist then appears as a plain
        // label with the name, or an empty one without a name.
        if (row == nullptr) {
            auto *label = new QLabel(artists[i].attributes && artists[i].attributes->name
                                         ? *artists[i].attributes->name
                                         : QString(),
                                     body);
            row = label;
        }
        // The index keeps names apart when an id is missing or comes twice. Id "42" in position 3
        // becomes "423_artist_card".
        row->setObjectName(keys[i] + QString::number(index) + QStringLiteral("_artist_card"));
        // In front of the heart and the stretch: with three rows the column has 5 items, and the
        // next row goes in at 3.
        m_artistRows->insertWidget(m_artistRows->count() - 2, row);
    }
    // The heart under the rows stays as long as further pages can follow.
    m_artistHeart->setVisible(!model.model.isEnd(SearchType::artists));
    m_artistKeys = std::move(keys);
}

// Scrolls to the first row with this key. It does nothing without a song model, while another view
// is on show, or when the song is not among the rows loaded so far; it does not load further pages
// to find it.
void SearchResults::goToSong(const QString &isrcKey) {
    if (m_model == nullptr || m_stack->currentWidget() != m_content) {
        return;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (index.data(components::song::SongListModel::IsrcKeyRole).toString() == isrcKey) {
            m_list->scrollTo(index, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Identifies the current view by its object name, for example "search_pending_query", which the
// pending views of all kinds share.
QString SearchResults::shownView() const {
    QWidget *current = m_stack->currentWidget();
    return current ? current->objectName() : QString();
}

// The count the bloc holds, not the number of rows: songs sharing an ISRC are one row, and during
// a wait the count can still be that of the earlier query.
int SearchResults::shownCount() const {
    const auto &data = m_bloc.state().data();
    return data ? data->model.count(m_bloc.type()) : 0;
}

} // namespace lirva::app::screens::search
