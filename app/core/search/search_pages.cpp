/*
 * Builds the search page from the user's search bloc and a bundle of row and tile services shared
 * between pages. Registration sets up the bundle and one tab memory, then a factory that runs for
 * each page opened. Since the bloc and the tab memory both outlive a page, the next page can go on
 * with the same search and tab. Tapping a song sends the songs shown to the play port.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/components/cards/resource_grid.h"
#include "app/core/artist/artist_di.h"
#include "app/core/artist/artist_pages.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/core/search/search_di.h"
#include "app/playback/current_play_di.h"
#include "app/playback/play_store.h"
#include "app/playback/song_play_port.h"
#include "app/screens/album/album_card.h"
#include "app/screens/artist/artist_card.h"
#include "app/screens/search/search_page.h"
#include "app/services/common/play_control_service.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/spawn.h"

namespace lirva::app::core::search {
namespace {

using base::di::ServiceContainer;

// What the search page's rows and tiles share, made once on first use and
// kept while a page lives.
struct SearchPagesServices final
    : playback_adapters::SongRowServices
    , playlist::ResourceTiles {};

using SearchPagesBundle = pages::PageBundle<SearchPagesServices>;

// The page factory takes raw pointers to songs, host and cards out of the result, so both parts
// have to be made before it is handed out.
std::shared_ptr<SearchPagesServices> makeSearchPagesServices(ServiceContainer &c) {
    auto services = std::make_shared<SearchPagesServices>();
    services->makeRows(c);
    services->makeTiles(c);
    return services;
}

// Plays the found songs from the tapped one; the queue names its source so
// that now playing can go back to this search.
void searchPagesPlay(ServiceContainer &c, const apple::SongPtr &song,
                     const catalogue::SearchViewModel &shown) {
    const std::shared_ptr<playback::SongPlayPort> port = playback::CurrentPlayDi::play(c);
    // Without a play port the tap does nothing.
    if (!port) {
        return;
    }
    // The query is appended as typed: "blue" gives the source "searchSong&blue", and no query
    // leaves just "searchSong&". The queue gets a copy of the shown songs.
    port->playSongs(
        playback::CurrentPlayModel(std::nullopt, {.songs = shown.getCopySongs(),
                                                  .sourceId = QStringLiteral("searchSong&") +
                                                              shown.query.value_or(QString())}),
        song);
}

} // namespace

// The result tab the user chose, kept across the pages of one search (the
// search bloc of the signed-in user): a new user's search starts afresh.
struct SearchPagesTabMemory {
    // Weak, so that the memory does not keep a former user's bloc alive.
    std::weak_ptr<catalogue::SearchBloc> bloc;
    // Pages of one search share this cell. A fresh one holds nullopt, which means no tab has been
    // chosen yet.
    std::shared_ptr<std::optional<screens::search::SearchTabChoice>> chosen;

    std::shared_ptr<std::optional<screens::search::SearchTabChoice>>
    forBloc(const std::shared_ptr<catalogue::SearchBloc> &current) {
        // An expired bloc locks to null and so differs from the current one. With bloc A the first
        // page makes a cell and the second gets the same; bloc B then gets a new cell, while pages
        // still open for A keep theirs.
        if (!chosen || bloc.lock() != current) {
            bloc = current;
            chosen = std::make_shared<std::optional<screens::search::SearchTabChoice>>();
        }
        return chosen;
    }
};

void registerSearchPage(ServiceContainer &container) {
    SearchPagesBundle::registerIn(container, makeSearchPagesServices);
    ServiceContainer *c = &container;
    // Made once per registration and captured by the factory. Made inside the factory, it would
    // forget the tab with each new page.
    auto memory = std::make_shared<SearchPagesTabMemory>();
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::search,
        [c, memory](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            Q_UNUSED(state);
            const std::shared_ptr<SearchPagesServices> services = SearchPagesBundle::of(*c);
            const ui::UiContext ui = pages::pageUi(*c);
            // The pointers to songs, host and cards do not own anything; they stay valid through
            // the bundle that the page keeps alive at the end.
            screens::search::SearchResultsDeps results{
                .ui = ui,
                .songs = services->songs.get(),
                .songStore = c->get<catalogue::SongStore>().get(),
                .host = services->host.get(),
                .playSong =
                    [c](const apple::SongPtr &song, const catalogue::SearchViewModel &shown) {
                        searchPagesPlay(*c, song, shown);
                    },
                .cards = {.ui = ui, .factory = services->cards.get()},
                .artistRow = [c, ui](const apple::Artist &artist, int row,
                                     QWidget *parent) -> QWidget * {
                    Q_UNUSED(row);
                    return artist::makeArtistRow(*c, ui, artist, false, parent);
                }};
            const std::shared_ptr<catalogue::SearchBloc> bloc = SearchDi::bloc(*c);
            // The tab cell is asked for with the very bloc the page shows, so tab and results
            // belong to the same search.
            auto page = std::make_unique<screens::search::SearchPage>(
                screens::search::SearchPageDeps{bloc, std::move(results), memory->forBloc(bloc)});
            if (c->isRegistered<playback::PlayStore>()) {
                // The callback holds the page as a bare pointer, so it must not be called once the
                // page is gone.
                c->get<playback::PlayStore>()->follow(
                    page.get(), [raw = page.get()](const QString &key) { raw->goToSong(key); });
            }
            // The local share of the bundle ends with this factory, so the page needs one of its
            // own for the raw pointers it was given.
            utils::keepAliveWith(page.get(), services);
            return page;
        });
}

} // namespace lirva::app::core::search
