/*
 * Builds the page of the recent songs, albums and playlists and connects it to their blocs, to the
 * shared rows and tiles, and to the play port. The builder picks the tab from the route, looks up
 * what is registered at that moment and passes null for an absent bloc or store. The page gets raw
 * pointers, so their shared owners are attached to it before it is returned. A tapped song comes
 * back through recentPagesPlay with the copies to queue.
 */
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/resource_recent_blocs.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_recent_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/components/cards/resource_grid.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/core/recent/recent_di.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_play_port.h"
#include "app/screens/album/album_card.h"
#include "app/screens/recent/recent_page.h"
#include "app/services/common/play_control_service.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/spawn.h"

namespace lirva::app::core::recent {
namespace {

using base::di::ServiceContainer;

// Joining both bases in one object lets a single shared pointer keep the song rows and the
// resource tiles alive for a page.
struct RecentPagesServices final
    : playback_adapters::SongRowServices
    , playlist::ResourceTiles {};

using RecentPagesBundle = pages::PageBundle<RecentPagesServices>;

// Tiles are made in any case, because playlists and albums need no song rows. Rows are added only
// when both the song provider and the play control service are registered; otherwise the page gets
// the row fields as constructed.
std::shared_ptr<RecentPagesServices> makeRecentPagesServices(ServiceContainer &c) {
    auto services = std::make_shared<RecentPagesServices>();
    services->makeTiles(c);
    if (c.isRegistered<catalogue::SongProvider>() &&
        c.isRegistered<services::common::PlayControlService>()) {
        services->makeRows(c);
    }
    return services;
}

// The whole list is queued from the tapped song, under a name that begins
// with a blank, with the source the now-playing page goes back to.
void recentPagesPlay(ServiceContainer &c, const apple::SongPtr &song,
                     std::vector<apple::SongPtr> copies) {
    // The tap has no effect when there is no play port or no song, and the copies are then simply
    // discarded.
    const std::shared_ptr<playback::SongPlayPort> port = playback::CurrentPlayDi::play(c);
    if (!port || !song) {
        return;
    }
    const l10n::CustomLocalization texts;
    // If the two texts were "Recent" and "Songs", the name would be " Recent Songs".
    const QString name =
        QLatin1Char(' ') + texts.recentTitle() + QLatin1Char(' ') + texts.recentSongTab();
    // The tapped song travels beside the queue, not inside the model, and `copies` is empty after
    // the move.
    port->playSongs(playback::CurrentPlayModel(name, {.songs = std::move(copies),
                                                      .sourceId = QStringLiteral("/songRecent")}),
                    song);
}

} // namespace

// Like the rating page, this needs its bundle registered before the builder first runs. The blocs
// are registered by the user-scope step of the three recent delegates, so they may still be absent
// at this point.
void registerRecentPage(ServiceContainer &container) {
    RecentPagesBundle::registerIn(container, makeRecentPagesServices);
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::recent,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            // Absent, not a number or outside the three tabs: the first.
            const int asked = base::navigation::RecentNavigate::settings(state).value_or(0);
            // So 2 stays 2, while 3 and -1 become 0. The upper bound has to grow along with the
            // number of tabs.
            const int tab = asked >= 0 && asked <= 2 ? asked : 0;
            const std::shared_ptr<RecentPagesServices> services = RecentPagesBundle::of(*c);
            const ui::UiContext ui = pages::pageUi(*c);
            // Each bloc is checked separately, so a page can be built with some of them missing.
            // The check happens once: a bloc registered later does not reach a page that already
            // exists.
            std::shared_ptr<catalogue::PlaylistRecentBloc> playlists =
                c->isRegistered<catalogue::PlaylistRecentBloc>()
                    ? c->get<catalogue::PlaylistRecentBloc>()
                    : nullptr;
            std::shared_ptr<catalogue::SongRecentBloc> songs =
                c->isRegistered<catalogue::SongRecentBloc>() ? c->get<catalogue::SongRecentBloc>()
                                                             : nullptr;
            std::shared_ptr<catalogue::AlbumRecentBloc> albums =
                c->isRegistered<catalogue::AlbumRecentBloc>() ? c->get<catalogue::AlbumRecentBloc>()
                                                              : nullptr;
            // The designated initializers must follow the order in which the fields are declared,
            // so a new field has its fixed place in this list.
            screens::recent::RecentPageDeps deps{
                .ui = ui,
                .playlists = playlists.get(),
                .songs = songs.get(),
                .albums = albums.get(),
                .tabIndex = tab,
                .songAccess = services->songs.get(),
                .songStore = c->isRegistered<catalogue::SongStore>()
                                 ? c->get<catalogue::SongStore>().get()
                                 : nullptr,
                .host = services->host.get(),
                .cards = {.ui = ui, .factory = services->cards.get()},
                .playSong = [c](const apple::SongPtr &song, std::vector<apple::SongPtr> copies) {
                    // The page supplies the list to queue; unlike the rating page's callback, this
                    // one receives no view model and makes no copies itself.
                    recentPagesPlay(*c, song, std::move(copies));
                }};
            auto page = std::make_unique<screens::recent::RecentPage>(std::move(deps));
            // One call covers rows and tiles, since both live in `services`. The blocs follow only
            // where they are not null, and without these calls the page's raw pointers would lose
            // the owners held by this builder.
            utils::keepAliveWith(page.get(), services);
            if (playlists) {
                utils::keepAliveWith(page.get(), playlists);
            }
            if (songs) {
                utils::keepAliveWith(page.get(), songs);
            }
            if (albums) {
                utils::keepAliveWith(page.get(), albums);
            }
            return page;
        });
}

} // namespace lirva::app::core::recent
