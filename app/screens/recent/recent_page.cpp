/*
 * Shows what was played lately in three tabs: a grid of playlists, a list of songs and a grid of
 * albums. A tab with a bloc listens to it, and render() turns the state it gets into one page of a
 * QStackedWidget: placeholders, an empty message, an error or the content. Requests go the other
 * way: load() adds an event to the bloc, whether the constructor, a pull or a retry asks for it,
 * and the answer comes back through render(). The tabs hold a reference to the page's
 * RecentPageDeps, so that struct must stay in place while they are in use.
 */
#include "app/screens/recent/recent_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/segmented_control.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::recent {
namespace {

// The recents page's metrics.
struct RecentStyle {
    // The limit is inclusive: a window 769 wide gets 33 placeholders, one 768 wide gets 11.
    int desktopFrom = 769;
    int placeholdersDesktop = 33;
    int placeholdersNarrow = 11;
};
constexpr RecentStyle kRecent{};

// Measures the top-level window and not the widget itself, so the count does not depend on how
// much room the tab has been given.
int recentPlaceholders(const QWidget *widget) {
    const QWidget *top = widget->window();
    return top != nullptr && top->width() >= kRecent.desktopFrom ? kRecent.placeholdersDesktop
                                                                 : kRecent.placeholdersNarrow;
}

// Every empty recents list can be pulled (or F5) to load again: a play
// recorded since shows without leaving the page.
QWidget *recentEmpty(ui::UiContext ui, const QString &text, std::function<void()> reload,
                     const QString &key, QWidget *parent) {
    auto *area = new QScrollArea(parent);
    ui::scrollVerticallyOnly(*area);
    area->setWidget(new components::cards::Empty(ui, text, components::Glyph::queueMusic, area));
    auto *refresher = new ui::CustomRefresher(ui, area, std::move(reload), {}, parent);
    // The key goes on the refresher, since that is the widget the caller's stack holds and
    // shownView() reads its name.
    refresher->setObjectName(key);
    return refresher;
}

// The key is set on the outer state view, the widget that goes into the stack. Callers make a new
// view for each error and drop the one before.
QWidget *recentError(ui::UiContext ui, std::function<void()> retry, const QString &key,
                     QWidget *parent) {
    auto *panel =
        components::errorStatePanel(ui, l10n::CustomLocalization().errorHttp(), std::move(retry));
    auto *view = new components::ModernStateView(ui.theme, panel, parent);
    view->setObjectName(key);
    return view;
}

// Without the song services the tab keeps its states, with no rows.
QScrollArea *recentEmptyArea(QWidget *parent, const QString &key) {
    auto *area = ui::plainScrollArea(parent);
    area->setObjectName(key);
    return area;
}

} // namespace

QString recentTypeName(RecentType type) {
    switch (type) {
    case RecentType::playlists:
        return QStringLiteral("RecentType.playlists");
    case RecentType::songs:
        return QStringLiteral("RecentType.songs");
    case RecentType::albums:
        return QStringLiteral("RecentType.albums");
    }
    // Reached only by a value outside the three enumerators, which gives an empty string.
    return {};
}

// Builds the stack's pages first, then listens, then renders the state the bloc already has, so
// the tab is right even if no new state comes. The bloc is held by reference and must outlive the
// tab's use of it.
SongRecentList::SongRecentList(const RecentPageDeps &deps, catalogue::SongRecentBloc &bloc,
                               QWidget *parent)
    : QWidget(parent), m_deps(deps), m_bloc(bloc) {
    setObjectName(QStringLiteral("recent_songs"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    // All three are dereferenced just below, so one missing service is enough to fall back to the
    // empty areas.
    if (m_deps.songAccess && m_deps.songStore && m_deps.host) {
        const components::song::SongListDeps listDeps{*m_deps.songAccess, *m_deps.songStore,
                                                      *m_deps.host};
        auto *placeholders = new components::song::SongListView(m_deps.ui, listDeps, {}, m_stack);
        placeholders->setObjectName(QStringLiteral("recent_songs_loading"));
        m_placeholders = placeholders;
        m_placeholderModel = &placeholders->songs();
        components::song::SongRowOptions options;
        options.isHistory = false;
        // Runs at the tap, so it passes the copies of the latest render. An empty playSong is
        // checked for because calling an empty std::function throws.
        options.hooks.play = [this](const apple::SongPtr &song) {
            if (m_deps.playSong) {
                m_deps.playSong(song, m_copies);
            }
        };
        auto *list = new components::song::SongListView(m_deps.ui, listDeps, std::move(options));
        list->setObjectName(QStringLiteral("songRecent"));
        m_list = list;
        m_model = &list->songs();
    } else {
        m_placeholders = recentEmptyArea(m_stack, QStringLiteral("recent_songs_loading"));
    }
    m_stack->addWidget(m_placeholders);
    // m_list stays null without the services; a plain area then takes its place, so the refresher
    // below has something to scroll and the page can still be pulled.
    QAbstractScrollArea *rows = m_list;
    if (rows == nullptr) {
        rows = recentEmptyArea(nullptr, QStringLiteral("songRecent"));
    }
    m_empty = recentEmpty(
        m_deps.ui, l10n::CustomLocalization().songRecentHeader(), [this]() { load(); },
        QStringLiteral("recent_songs_empty"), m_stack);
    m_stack->addWidget(m_empty);
    m_content = new ui::CustomRefresher(
        m_deps.ui, rows, [this]() { load(); }, {}, m_stack);
    m_content->setObjectName(QStringLiteral("recent_songs_list"));
    m_stack->addWidget(m_content);
    m_bloc.listen(this, [this](const catalogue::SongRecentState &state) { render(state); });
    render(m_bloc.state());
    // A later visit shows what was loaded last; pulling loads again.
    if (!m_bloc.state().data()) {
        load();
    }
}

void SongRecentList::load() {
    // Nothing is shown from here: the page changes when the bloc's next state reaches render().
    m_bloc.add(std::make_shared<catalogue::LoadSongRecentEvent>());
}

// The cases are tried in order: an error wins even if the state also has songs, then a state
// without data, then an empty list, then the songs. Because data is looked at before isLoading(),
// a reload whose state still carries songs leaves them on screen instead of going back to
// placeholders.
void SongRecentList::render(const catalogue::SongRecentState &state) {
    const std::optional<catalogue::SongRecentViewModel> &data = state.data();
    if (state.error()) {
        if (m_error) {
            // removeWidget() takes the page out of the stack but does not delete it, so it is
            // hidden and deleted separately. Deletion waits for the event loop because the retry
            // button inside this very panel may have led here.
            m_stack->removeWidget(m_error);
            m_error->hide();
            m_error->deleteLater();
        }
        m_error = recentError(
            m_deps.ui, [this]() { load(); }, QStringLiteral("recent_songs_error"), m_stack);
        m_stack->addWidget(m_error);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!data) {
        if (state.isLoading()) {
            if (m_placeholderModel) {
                // One default-made entry per row, 33 or 11, counted anew at each loading state so
                // that it follows the window's present width.
                m_placeholderModel->setSongs(std::vector<components::song::SongListEntry>(
                    std::size_t(recentPlaceholders(this))));
            }
            m_stack->setCurrentWidget(m_placeholders);
        } else {
            // No data, no error and not loading: nothing has been asked for yet, or nothing came,
            // and the empty page offers the pull to load.
            m_stack->setCurrentWidget(m_empty);
        }
        return;
    }
    if (data->songs.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The copies a tap queues are made when the list is shown, not on the tap.
    m_copies = data->getCopySongs();
    QStringList ids;
    for (const apple::SongPtr &song : data->songs) {
        // A missing song or id becomes an empty string, so the list of ids keeps one place per
        // song.
        ids.push_back(song ? song->id.value_or(QString()) : QString());
    }
    // The model is refilled only when the ids or their order differ: ids a, b after a, b change
    // nothing, while b, a refills it. The first list always differs, as it is not empty and
    // m_shownIds is. Without the song services there is no model to fill.
    if (m_model && ids != m_shownIds) {
        m_shownIds = ids;
        std::vector<components::song::SongListEntry> entries;
        for (const apple::SongPtr &song : data->songs) {
            entries.push_back({song, 1});
        }
        m_model->setSongs(std::move(entries));
    }
    m_stack->setCurrentWidget(m_content);
}

QString SongRecentList::shownView() const {
    QWidget *current = m_stack->currentWidget();
    return current ? current->objectName() : QString();
}

// The order of addWidget() calls fixes the page numbers that render() and shownView() use: 0 the
// placeholders, 1 the empty message, 2 the grid. Error pages are added after these, at 3, so
// taking one out does not move the others. A new page must not be put between them.
ResourceRecentGrid::ResourceRecentGrid(const RecentPageDeps &deps, RecentType type, QWidget *parent)
    : QWidget(parent), m_deps(deps), m_type(type) {
    const bool albums = type == RecentType::albums;
    const QString prefix =
        albums ? QStringLiteral("recent_albums") : QStringLiteral("recent_playlists");
    setObjectName(prefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    // Counted once here and given to both grids, unlike the songs tab, which counts again when it
    // loads.
    const int placeholders = recentPlaceholders(this);
    m_placeholders = new components::cards::ResourceGridView(
        m_deps.cards, std::nullopt, placeholders, prefix + QStringLiteral("_loading"), m_stack);
    m_placeholders->setObjectName(prefix + QStringLiteral("_loading"));
    m_stack->addWidget(new ui::CustomRefresher(
        m_deps.ui, m_placeholders, [this]() { load(); }, {}, m_stack));
    const l10n::CustomLocalization texts;
    m_empty = recentEmpty(
        m_deps.ui, albums ? texts.albumRecentHeader() : texts.plRecentHeader(),
        [this]() { load(); }, prefix + QStringLiteral("_empty"), m_stack);
    m_stack->addWidget(m_empty);
    const QString gridKey =
        albums ? QStringLiteral("albumRecent") : QStringLiteral("playlistRecent");
    m_grid = new components::cards::ResourceGridView(
        m_deps.cards, components::cards::GridResources{}, placeholders, gridKey, m_stack);
    m_grid->setObjectName(gridKey);
    // The grid lies on the page's plain ground: painting it itself, a scroll
    // moves the tiles already painted instead of painting the page again.
    m_grid->setOpaque(true);
    auto *refresher = new ui::CustomRefresher(
        m_deps.ui, m_grid, [this]() { load(); }, {}, m_stack);
    refresher->setObjectName(prefix + QStringLiteral("_list"));
    m_stack->addWidget(refresher);
    if (albums && m_deps.albums) {
        // Kept in a variable because it is used twice: as the listener, and directly for the state
        // the bloc is in now.
        const auto onState = [this](const catalogue::AlbumRecentState &state) {
            std::optional<components::cards::GridResources> resources;
            // No data leaves the optional empty, while data without albums gives an empty list.
            // Once loading is over, render() shows the empty message for both.
            if (state.data()) {
                resources.emplace();
                for (const apple::Album &album :
                     state.data()->albums.value_or(std::vector<apple::Album>{})) {
                    // The tiles get their own copy of the album, so they do not depend on the
                    // state passed to the listener.
                    resources->push_back(std::make_shared<const apple::Album>(album));
                }
            }
            render(state.isLoading(), state.error(), resources);
        };
        m_deps.albums->listen(this, onState);
        onState(m_deps.albums->state());
        // Blocs that already hold a list are not asked again when the page is opened anew.
        if (!m_deps.albums->state().data()) {
            load();
        }
    } else if (!albums && m_deps.playlists) {
        const auto onState = [this](const catalogue::PlaylistRecentState &state) {
            std::optional<components::cards::GridResources> resources;
            if (state.data()) {
                resources.emplace();
                for (const apple::Playlist &playlist : state.data()->playlists) {
                    resources->push_back(std::make_shared<const apple::Playlist>(playlist));
                }
            }
            render(state.isLoading(), state.error(), resources);
        };
        m_deps.playlists->listen(this, onState);
        onState(m_deps.playlists->state());
        if (!m_deps.playlists->state().data()) {
            load();
        }
    }
}

// The type picks the bloc, and without that bloc the call does nothing, so a pull or a retry can
// always call it.
void ResourceRecentGrid::load() {
    if (m_type == RecentType::albums && m_deps.albums) {
        m_deps.albums->add(std::make_shared<catalogue::LoadAlbumRecentEvent>());
    } else if (m_type != RecentType::albums && m_deps.playlists) {
        m_deps.playlists->add(std::make_shared<catalogue::LoadPlaylistRecentEvent>());
    }
}

// The order differs from the songs tab: here loading is looked at before the resources, so a
// reload shows the placeholders even if the state still carries the old tiles. An error comes
// before both.
void ResourceRecentGrid::render(bool loading, const std::exception_ptr &error,
                                const std::optional<components::cards::GridResources> &resources) {
    if (error) {
        if (m_error) {
            m_stack->removeWidget(m_error);
            m_error->hide();
            m_error->deleteLater();
        }
        m_error = recentError(
            m_deps.ui, [this]() { load(); }, objectName() + QStringLiteral("_error"), m_stack);
        m_stack->addWidget(m_error);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!resources || resources->empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    QStringList ids;
    for (const auto &resource : *resources) {
        // The resource is dereferenced unchecked; the listeners above make each one with
        // make_shared, so none is null.
        ids.push_back(resource->id.value_or(QString()));
    }
    // Filling the grid is skipped when the ids and their order are as before, so a reload that
    // brings the same list goes back to the tiles already there.
    if (ids != m_shownIds) {
        m_shownIds = ids;
        m_grid->setResources(*resources);
    }
    m_stack->setCurrentIndex(2);
}

QString ResourceRecentGrid::shownView() const {
    QWidget *current = m_stack->currentWidget();
    // Page 0 is a refresher that was given no object name, so its name is put together here; the
    // other pages carry theirs.
    if (m_stack->currentIndex() == 0) {
        return objectName() + QStringLiteral("_loading");
    }
    return current ? current->objectName() : QString();
}

RecentPage::RecentPage(RecentPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("recent_page"));
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("recent_scaffold");
    frame.navigationRouteName = QStringLiteral("/recent");
    ui::PageFrame::attach(*this, std::move(frame));
    ui::paintScaffoldGround(*this, m_deps.ui.theme);
    const l10n::CustomLocalization texts;
    // The tabs must get m_deps and not the parameter, which has been moved from and ends with this
    // constructor. Making them also starts their first loads, so all three tabs may load before
    // they are opened.
    m_playlists = new ResourceRecentGrid(m_deps, RecentType::playlists);
    m_songs = m_deps.songs ? new SongRecentList(m_deps, *m_deps.songs) : nullptr;
    m_albums = new ResourceRecentGrid(m_deps, RecentType::albums);
    std::vector<components::LirvaSegmentTab> tabs{
        {texts.playlists(), components::Glyph::queueMusic, std::nullopt},
        {texts.songs(), components::Glyph::musicNote, std::nullopt},
        {texts.albums(), components::Glyph::album, std::nullopt}};
    // The pages stand in the same order as the tabs above. Without a songs bloc a bare widget
    // holds the middle place, or albums would move from index 2 to 1. The cast gives both branches
    // of the conditional one type.
    std::vector<QWidget *> pages{m_playlists,
                                 m_songs ? static_cast<QWidget *>(m_songs) : new QWidget, m_albums};
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new components::TabsWrapper(m_deps.ui, std::move(tabs), std::move(pages), this);
    m_tabs->setObjectName(QStringLiteral("RecentBar"));
    const QStringList keys{QStringLiteral("recentPlTab"), QStringLiteral("recentSongTab"),
                           QStringLiteral("recentAlbumTab")};
    for (std::size_t i = 0; i < m_tabs->tabBar()->buttons().size(); ++i) {
        // value() gives an empty name for an index past the three keys, where operator[] would not
        // allow it.
        m_tabs->tabBar()->buttons()[i]->setObjectName(keys.value(static_cast<qsizetype>(i)));
    }
    column->addWidget(m_tabs);
    // The route's tab: the now-playing page opens the songs tab for a
    // queue of recent songs.
    m_tabs->controller().setIndex(std::clamp(m_deps.tabIndex, 0, 2));
}

RecentPage::~RecentPage() = default;

} // namespace lirva::app::screens::recent
