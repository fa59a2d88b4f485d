/*
 * Builds the artist and album pages for their routes, and single artist rows, out of the objects
 * in the service container. Registration stores a page builder and the maker of the shared
 * services; nothing of a page exists until its route is opened. The builder is then handed the
 * shared services, the theme, the auth store and the site host, and fills in the page's dependency
 * struct. That struct points into the shared services without owning them, so each page is tied to
 * them before it is returned.
 */
#include "app/core/artist/artist_pages.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_config.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/core/artist/artist_di.h"
#include "app/core/artist/artist_group_playback.h"
#include "app/core/error/error_di.h"
#include "app/core/library/library_pages.h"
#include "app/core/listening_filter/di/listening_filter_di.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/current_play_resource_group.h"
#include "app/core/playback_adapters/current_play_station_playback.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/core/playlist/playlist_di.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/library/copy_to_library_provider.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/playback/play_store.h"
#include "app/playback/song_play_port.h"
#include "app/screens/album/album_card.h"
#include "app/screens/album/album_page.h"
#include "app/screens/artist/artist_card.h"
#include "app/screens/artist/artist_page.h"
#include "app/screens/error/custom_error.h"
#include "app/services/common/play_control_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/spawn.h"

namespace lirva::app::core::artist {
namespace {

using base::di::ServiceContainer;

const QString kArtistPagesSiteHost = QStringLiteral("lirva.app");
const QString kArtistPagesSearchEngine = QStringLiteral("https://search.brave.com");

QString artistPagesSiteHost(const ServiceContainer &container) {
    if (container.isRegistered<base::config::AppConfig>()) {
        const QStringList hosts = container.get<base::config::AppConfig>()->webHosts();
        if (!hosts.isEmpty()) {
            return hosts.front();
        }
    }
    return kArtistPagesSiteHost;
}

// What the artist and album pages share, made by the container on first use: the song
// rows' road to current play, the station road, the album tiles.
struct ArtistPagesServices final
    : playback_adapters::SongRowServices
    , playlist::ResourceTiles {
    // The pages hold a plain pointer to this object, so it has to live as long as the last page
    // that shares these services.
    std::unique_ptr<playback_adapters::CurrentPlayStationPlayback> stations;
    // The headings' play buttons.
    std::unique_ptr<ArtistGroupPlayback> groups;
};

// The shared error panel of a page's failed load, for the actual error.
std::function<QWidget *(const std::exception_ptr &, std::function<void()>, QWidget *)>
artistPagesErrorPanel(ServiceContainer *c) {
    // The callback captures just the container; the error, the retry action and the parent come
    // with each call, so one callback serves repeated failures of a page.
    return [c](const std::exception_ptr &error, std::function<void()> retry,
               QWidget *parent) -> QWidget * {
        return error::ErrorDi::errorView(*c, services::errors::ErrorObject(error), std::move(retry),
                                         parent);
    };
}

using ArtistPagesBundle = pages::PageBundle<ArtistPagesServices>;

// The callbacks set up here capture the container and never the services object: a callback stored
// inside the services that shared ownership of them would form a cycle, and they would never be
// freed.
std::shared_ptr<ArtistPagesServices> makeArtistPagesServices(ServiceContainer &c) {
    auto services = std::make_shared<ArtistPagesServices>();
    ServiceContainer *container = &c;
    services->makeRows(c);
    playback_adapters::CurrentPlayStationPlayback::Deps stationDeps;
    // The bloc is looked up at each call, whereas the manager below is taken once as a plain
    // pointer and must outlive the station playback.
    stationDeps.bloc = [container]() { return playback::CurrentPlayDi::bloc(*container); };
    stationDeps.manager = playback::CurrentPlayDi::manager(c).get();
    // Read at each call, so a storefront chosen after the services were made is still the one
    // used.
    stationDeps.selectedStorefront = [container]() {
        return container->get<auth::AuthStoreReader>()->selectedStoreFrontId();
    };
    stationDeps.musicWebHost = [container]() {
        return container->isRegistered<base::config::AppConfig>()
                   ? container->get<base::config::AppConfig>()->musicWebHost()
                   : base::config::AppConfig::empty().musicWebHost();
    };
    stationDeps.openNowPlaying = [container]() {
        container->get<services::common::PlayControlService>()->open();
    };
    services->stations =
        std::make_unique<playback_adapters::CurrentPlayStationPlayback>(stationDeps);
    // The artist's playlists as playlist tiles, albums as album tiles.
    services->makeTiles(c);
    ArtistGroupPlayback::Deps groups;
    // Checked once, while the services are made, so a group playback registered later is not seen.
    // The pointer does not own the object and relies on the container to keep it.
    if (c.isRegistered<playback_adapters::CurrentPlayResourceGroupPlayback>()) {
        groups.playback = c.get<playback_adapters::CurrentPlayResourceGroupPlayback>().get();
    }
    groups.loader = [container]() { return playlist::PlaylistDetailDi::bloc(*container); };
    groups.logPlayAll = [container](const QString &type) {
        // With no analytics service registered the event is dropped, so the play buttons do not
        // depend on it.
        if (container->isRegistered<services::reporting::AnalyticService>()) {
            container->get<services::reporting::AnalyticService>()->playAllAction(type);
        }
    };
    services->groups = std::make_unique<ArtistGroupPlayback>(std::move(groups));
    return services;
}

// What every page of the artist and album routes is built from.
struct ArtistPagesRoute {
    // The route struct is a temporary that is gone once the builder returns. A builder must copy
    // out what its page goes on using, as both do with this pointer and the auth store.
    std::shared_ptr<ArtistPagesServices> services;
    ui::UiContext ui;
    std::shared_ptr<auth::AuthStoreReader> authStore;
    QString site;
};

using ArtistPagesBuild = std::function<std::unique_ptr<QWidget>(
    ServiceContainer *, const router::RouteState &, const ArtistPagesRoute &)>;

// Registers the shared services and `build` as the page of `route`.
void registerArtistPagesRoute(ServiceContainer &container, base::navigation::RouteId route,
                              ArtistPagesBuild build) {
    // Registered ahead of the page, whose builder fetches the services through the same bundle.
    ArtistPagesBundle::registerIn(container, makeArtistPagesServices);
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        route, [c, build = std::move(build)](const router::RouteState &state) {
            // Runs at each opening of the route, not at registration, so the theme and site host
            // are those current at that moment, and the auth store need not be registered before
            // then.
            return build(c, state,
                         ArtistPagesRoute{.services = ArtistPagesBundle::of(*c),
                                          .ui = pages::pageUi(*c),
                                          .authStore = c->get<auth::AuthStoreReader>(),
                                          .site = artistPagesSiteHost(*c)});
        });
}

} // namespace

// The row gets a bloc of its own, started with the artist. The caller must give a parent or delete
// the widget itself.
QWidget *makeArtistRow(ServiceContainer &container, ui::UiContext ui, const apple::Artist &artist,
                       bool inRatingList, QWidget *parent) {
    ServiceContainer *c = &container;
    screens::artist::ArtistCard::Deps deps{.ui = ui,
                                           .bloc = ArtistDi::bloc(container, artist),
                                           .openArtist =
                                               [c, artist](const QString &artistId) {
                                                   // The click comes after makeArtistRow has returned,
                                                   // so the lambda works on its own copy of the artist.
                                                   // The id is the one the card reports; the name comes
                                                   // from the copy and keeps its default when the
                                                   // artist has no attributes.
                                                   base::navigation::ArtistArgs args;
                                                   args.id = artistId;
                                                   if (artist.attributes) {
                                                       args.name = artist.attributes->name;
                                                   }
                                                   base::navigation::ArtistNavigate::open(
                                                       *base::navigation::NavigationDi::homeI(*c),
                                                       args);
                                               },
                                           .loader = nullptr};
    return new screens::artist::ArtistCard(std::move(deps), artist, inRatingList, parent);
}

void registerArtistPage(ServiceContainer &container) {
    registerArtistPagesRoute(
        container, base::navigation::RouteId::artist,
        [](ServiceContainer *c, const router::RouteState &state,
           const ArtistPagesRoute &route) -> std::unique_ptr<QWidget> {
            // The bloc is made without an artist; the route's settings go to the page's
            // constructor instead. Designated initializers must follow the order in which the
            // struct declares its fields, so a new entry has to go in its declared place.
            screens::artist::ArtistPageDeps deps{
                .ui = route.ui,
                .bloc = ArtistDi::bloc(*c),
                .rows = {*route.services->songs,
                         *c->get<catalogue::SongStore>(),
                         *route.services->host,
                         {}},
                .cards = {.ui = route.ui,
                          .factory = route.services->cards.get(),
                          .stations = route.services->stations.get()},
                .play = playback::CurrentPlayDi::play(*c).get(),
                .home = base::navigation::NavigationDi::homeI(*c).get(),
                .browsingStorefront =
                    [authStore = route.authStore]() { return authStore->selectedStoreFrontId(); },
                .siteName = route.site,
                .siteOrigin = QStringLiteral("https://") + route.site,
                .searchEngine = QUrl(kArtistPagesSearchEngine),
                .loader = nullptr,
                .genres = c->isRegistered<playback::listening_filter::GenresBloc>()
                              ? listening_filter::GenresDi::bloc(*c)
                              : nullptr,
                .groups = route.services->groups.get(),
                .errorPanel = artistPagesErrorPanel(c)};
            auto page = std::make_unique<screens::artist::ArtistPage>(
                std::move(deps), base::navigation::ArtistNavigate::settings(state));
            // The page keeps the shared services alive while it lives.
            utils::keepAliveWith(page.get(), route.services);
            return page;
        });
}

void registerAlbumPage(ServiceContainer &container) {
    registerArtistPagesRoute(
        container, base::navigation::RouteId::album,
        [](ServiceContainer *c, const router::RouteState &state,
           const ArtistPagesRoute &route) -> std::unique_ptr<QWidget> {
            const base::navigation::AlbumArgs args =
                base::navigation::AlbumNavigate::settings(state);
            std::optional<apple::Album> routeAlbum;
            // An opener can hand over a whole album as the route's inner state. The pointer form
            // of any_cast gives null rather than throwing when the state is empty or holds another
            // type, and the page then gets just the id and store from the arguments.
            if (const auto *album = std::any_cast<apple::Album>(&state.innerState)) {
                routeAlbum = *album;
            }
            // The song rows and their host are dereferenced here, so both must have been set when
            // the shared services were made.
            screens::album::AlbumPageDeps deps{
                .ui = route.ui,
                .bloc = AlbumDi::bloc(*c),
                .songs = *route.services->songs,
                .songStore = *c->get<catalogue::SongStore>(),
                .host = *route.services->host,
                .play = playback::CurrentPlayDi::play(*c).get(),
                .home = base::navigation::NavigationDi::homeI(*c).get(),
                .browsingStorefront =
                    [authStore = route.authStore]() { return authStore->selectedStoreFrontId(); },
                .siteName = route.site,
                .siteOrigin = QStringLiteral("https://") + route.site,
                .loader = nullptr,
                .rowArtwork = {},
                .copyToLibrary = library::copyToLibraryOpener(*c),
                .errorPanel = artistPagesErrorPanel(c)};
            auto page = std::make_unique<screens::album::AlbumPage>(std::move(deps), args.id,
                                                                    args.store, routeAlbum);
            // The callback's plain pointer stays good after the return, since moving a unique_ptr
            // does not move the widget, but it is valid only while the page lives. Without a
            // PlayStore the page is still made; it just gets no song keys from here.
            if (c->isRegistered<playback::PlayStore>()) {
                c->get<playback::PlayStore>()->follow(
                    page.get(), [raw = page.get()](const QString &key) { raw->goToSong(key); });
            }
            utils::keepAliveWith(page.get(), route.services);
            return page;
        });
}

} // namespace lirva::app::core::artist
