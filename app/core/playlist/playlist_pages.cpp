/*
 * Builds the playlist screens and the tiles that lead to them. Builders for three routes go into
 * the page registry holding nothing but a container pointer, and they look up blocs, stores and
 * services when a route opens. Optional services are checked first, and a missing one leaves its
 * callbacks empty or its pointer null. A tapped playlist tile puts id and name in the route and
 * the playlist object in the navigation state, which the detail page's builder unpacks again.
 * Pages borrow many helpers by raw pointer, so shared objects made or fetched in a builder are
 * tied to the page's lifetime before it is returned.
 */
#include "app/core/playlist/playlist_pages.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_store.h"
#include "app/catalogue/playlist_author.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/core/library/library_di.h"
#include "app/core/library/library_pages.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/core/playlist/all_playlist_di.h"
#include "app/core/playlist/playlist_di.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/playback/play_store.h"
#include "app/playback/song_play_port.h"
#include "app/screens/album/album_card.h"
#include "app/screens/playlist/all_playlist_page.h"
#include "app/screens/playlist/playlist_author_page.h"
#include "app/screens/playlist/playlist_card.h"
#include "app/screens/playlist/playlist_detail_page.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/play_control_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_store.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

namespace lirva::app::core::playlist {
namespace {

using base::di::ServiceContainer;
using services::common::lirva::LirvaService;

// What the playlist pages share, made by the container on first use: the song
// rows' road to current play.
struct PlaylistPagesServices final : playback_adapters::SongRowServices {};

using PlaylistPagesBundle = pages::PageBundle<PlaylistPagesServices>;

// Passed to the bundle as its factory. The rows are filled in here because the detail page's
// builder dereferences `songs` and `host` without a null check.
std::shared_ptr<PlaylistPagesServices> makePlaylistPagesServices(ServiceContainer &c) {
    auto services = std::make_shared<PlaylistPagesServices>();
    services->makeRows(c);
    return services;
}

// Wraps the service's favourite calls as three callbacks for the detail page. Each callback holds
// its own shared pointer to the service, so the backend stays usable after this function returns.
screens::playlist::FavoritePlaylistBackend playlistPagesFavorites(ServiceContainer &c) {
    screens::playlist::FavoritePlaylistBackend backend;
    // Without the service, list, save and remove all stay empty, so a user of the backend has to
    // test a callback before calling it.
    if (!c.isRegistered<LirvaService>()) {
        return backend;
    }
    std::shared_ptr<LirvaService> lirva = c.get<LirvaService>();
    backend.list = [lirva]() { return lirva->getFavoritePlaylists(); };
    backend.save = [lirva](std::optional<QString> imageUrl, std::optional<QString> name, QString id,
                           QString storeFront) {
        return lirva->saveFavoritePlaylist(std::move(imageUrl), std::move(name), std::move(id),
                                           std::move(storeFront));
    };
    backend.remove = [lirva](QString id, QString storeFront) {
        return lirva->removeFavoritePlaylist(std::move(id), std::move(storeFront));
    };
    return backend;
}

void registerPlaylistDetailPage(ServiceContainer &container) {
    // The builder runs long after this function has returned, so it captures a pointer to the
    // container rather than anything local. The container must therefore outlive the registered
    // builder.
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::playlistDetail,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            // Held in a local for the whole build, because the deps below are filled from the
            // objects it points to. It is attached to the page at the end, which carries it past
            // this scope.
            const std::shared_ptr<PlaylistPagesServices> services = PlaylistPagesBundle::of(*c);
            const ui::UiContext ui = pages::pageUi(*c);
            const std::shared_ptr<auth::AuthStoreReader> authStore =
                c->get<auth::AuthStoreReader>();
            const base::navigation::PlaylistDetailArgs route =
                base::navigation::PlaylistDetailNavigate::settings(state);
            // `play` and `home` are passed as raw pointers, so the page does not own them and they
            // need another owner while it uses them. The two storefront callbacks ask the auth
            // reader at each call, so they give the current value and not the one at build time.
            // `shareUrl`, `syncPlaylist` and `authorSummary` start empty and are set below if
            // their service exists. The random source is passed just for a route with `random`
            // set; otherwise it is null.
            screens::playlist::PlaylistPageDeps deps{
                .ui = ui,
                .bloc = PlaylistDetailDi::bloc(*c),
                .songs = *services->songs,
                .songStore = *c->get<catalogue::SongStore>(),
                .host = *services->host,
                .play = playback::CurrentPlayDi::play(*c).get(),
                .home = base::navigation::NavigationDi::homeI(*c).get(),
                .browsingStorefront = [authStore]() { return authStore->selectedStoreFrontId(); },
                .ownStorefront = [authStore]() { return authStore->storeFront(); },
                .productName = QString::fromLatin1(PlaylistDetailDi::kProductName),
                .shareUrl = {},
                .syncPlaylist = {},
                .copyToLibrary = library::copyToLibraryOpener(*c),
                .favorites = playlistPagesFavorites(*c),
                .authorSummary = {},
                .random = route.random ? AllPlaylistDi::randomSource(*c) : nullptr,
                .loader = nullptr,
                .rowArtwork = {}};
            // Left at its default when no library access is registered, so the page can be built
            // without one.
            if (c->isRegistered<components::play_buttons::LibraryPlaylistAccess>()) {
                deps.library = library::CopyToLibraryDi::playlistAccess(*c);
            }
            if (c->isRegistered<LirvaService>()) {
                std::shared_ptr<LirvaService> lirva = c->get<LirvaService>();
                deps.shareUrl = [lirva](QString name, std::vector<apple::SongPtr> songs,
                                        std::optional<QString> id, QString storeFront) {
                    return lirva->getPlaylistShareUrl(std::move(name), std::move(songs),
                                                      std::move(id), std::move(storeFront));
                };
                // The check is spawned and not awaited: this callback returns nothing, so the page
                // learns neither when the sync ends nor how it went.
                deps.syncPlaylist = [lirva](apple::Playlist playlist, QString storeFront) {
                    utils::spawn(lirva->checkAndSyncPlaylistsAsync(std::move(playlist),
                                                                   std::move(storeFront)));
                };
                deps.authorSummary = [lirva](QString storeFront, QString id) {
                    return lirva->getPlaylistAuthorRatingsSummary(std::move(storeFront),
                                                                  std::move(id));
                };
            }
            screens::playlist::PlaylistPageArgs args{.id = route.id,
                                                     .store = route.store,
                                                     .name = route.name,
                                                     .random = route.random,
                                                     .heroTag = route.heroTag,
                                                     .resources = {},
                                                     .playlist = std::nullopt};
            // The pointer form of `any_cast` gives null on a type mismatch instead of throwing.
            // The stored type has to match exactly, so an opener must hand over an
            // `apple::Playlist` by value or a `PlaylistResources`. With any other state, or none,
            // both branches are skipped and the page has just the route's fields to go by.
            if (const auto *playlist = std::any_cast<apple::Playlist>(&state.innerState)) {
                args.playlist = *playlist;
            } else if (const auto *resources =
                           std::any_cast<catalogue::PlaylistResources>(&state.innerState)) {
                // Null entries are dropped and the order is kept: resources [a, null, b] reach the
                // page as [a, b].
                for (const auto &resource : *resources) {
                    if (resource) {
                        args.resources.push_back(resource);
                    }
                }
            }
            // `deps` and `args` are moved from here, so everything that fills them has to come
            // before this line.
            auto page = std::make_unique<screens::playlist::PlaylistDetailPage>(std::move(deps),
                                                                                std::move(args));
            if (c->isRegistered<playback::PlayStore>()) {
                // The callback holds a raw pointer because it must not own the page, and it must
                // not run once the page is gone. The page itself is passed along as the follower.
                // `raw` stays valid when the unique pointer is moved out to the caller, since the
                // widget itself does not move.
                c->get<playback::PlayStore>()->follow(
                    page.get(), [raw = page.get()](const QString &key) { raw->goToSong(key); });
            }
            // The page keeps the shared services alive while it lives.
            utils::keepAliveWith(page.get(), services);
            return page;
        });
}

// Opens a playlist from its tile: its id, name and artwork in the link, the
// playlist itself handed over.
void playlistPagesOpen(ServiceContainer *c, const apple::Playlist &playlist) {
    // A playlist without an id cannot be routed to, so the tap does nothing: no navigation and no
    // analytics event.
    if (!playlist.id) {
        return;
    }
    base::navigation::PlaylistDetailArgs args;
    args.id = playlist.id;
    args.name = playlist.attributes ? playlist.attributes->name : std::nullopt;
    // The id doubles as the hero tag, and the detail page's builder forwards it unchanged from the
    // route.
    args.heroTag = playlist.id;
    // The `std::any` stores a copy of the playlist, so the caller's reference need not outlive the
    // call. Its type is what the detail page's builder casts to; wrapping a pointer or another
    // type here would make that cast fail and the page would open without the playlist.
    base::navigation::PlaylistDetailNavigate::open(*base::navigation::NavigationDi::homeI(*c), args,
                                                   std::any(playlist));
    // Counted after the navigation call and just when analytics is registered, so opening a
    // playlist does not depend on it.
    if (c->isRegistered<services::reporting::AnalyticService>()) {
        c->get<services::reporting::AnalyticService>()->openPlaylist();
    }
}

void registerAllPlaylistPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::allPlaylist,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = pages::pageUi(*c);
            // Shared rather than unique, because the page gets a raw pointer to the factory while
            // `keepAliveWith` takes a share in it. The tap handler goes through the same opener as
            // the tiles of the other grids.
            auto cards = std::make_shared<screens::playlist::PlaylistCardFactory>(
                ui, [c](const apple::Playlist &playlist) { playlistPagesOpen(c, playlist); });
            // The random source is passed unconditionally here, unlike on the detail page, where
            // the route decides.
            screens::playlist::AllPlaylistPageDeps deps{
                .ui = ui,
                .bloc = AllPlaylistDi::bloc(*c),
                .source = AllPlaylistDi::randomSource(*c),
                .cards = cards.get(),
                .loader = nullptr,
                .version = [c]() {
                    // Read from the settings at each call, so a changed version is seen by a page
                    // already open. -1 stands for no settings store being registered.
                    return c->isRegistered<services::settings::SettingsStore>()
                               ? c->get<services::settings::SettingsStore>()->allPlVersion()
                               : -1;
                }};
            auto page = std::make_unique<screens::playlist::AllPlaylistPage>(std::move(deps));
            // Without this the factory would die with the local `cards` when the builder returns,
            // leaving the page's raw pointer dangling.
            utils::keepAliveWith(page.get(), cards);
            return page;
        });
}

// What the owner's page reads and writes: the backend's lists of the owner
// and the user's artist ratings.
catalogue::PlaylistAuthorSources playlistPagesAuthorSources(ServiceContainer *c) {
    catalogue::PlaylistAuthorSources sources;
    // The three blocks are independent: with the artist provider registered but not the backend
    // service, for instance, ratings work while `summary` and `artists` stay empty.
    if (c->isRegistered<LirvaService>()) {
        std::shared_ptr<LirvaService> lirva = c->get<LirvaService>();
        sources.summary = [lirva](QString storeFront, QString id) {
            return lirva->getPlaylistAuthorRatingsSummary(std::move(storeFront), std::move(id));
        };
        // `liked` picks which of the owner's two lists is read, and `offset` is passed through so
        // that a list can be fetched in parts.
        sources.artists = [lirva](QString storeFront, QString id, bool liked, int offset) {
            return lirva->getPlaylistAuthorArtists(std::move(storeFront), std::move(id), liked,
                                                   offset);
        };
    }
    if (c->isRegistered<catalogue::ArtistProvider>()) {
        // One shared pointer is copied into the four rating callbacks, so they work on the same
        // provider, and changes made through `setRatings` go to the object that `syncRatings`
        // later asks to update.
        std::shared_ptr<catalogue::ArtistProvider> artists = c->get<catalogue::ArtistProvider>();
        sources.rating = [artists](const QString &id) { return artists->getRating(id); };
        sources.setRatings = [artists](QStringList ids, int value) {
            return artists->setRatingsAsync(std::move(ids), value);
        };
        sources.hasPendingRatingChanges = [artists]() {
            return artists->hasPendingRatingChanges();
        };
        sources.syncRatings = [artists]() { return artists->updateArtistsAsync(); };
    }
    if (c->isRegistered<catalogue::ArtistStore>()) {
        // Handed over as a raw pointer, unlike the captured services above: the sources do not
        // keep the store alive.
        sources.artistStore = c->get<catalogue::ArtistStore>().get();
    }
    return sources;
}

void registerPlaylistAuthorPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::playlistAuthor,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = pages::pageUi(*c);
            const base::navigation::PlaylistAuthorArgs route =
                base::navigation::PlaylistAuthorNavigate::settings(state);
            screens::playlist::PlaylistAuthorArtistCardDeps rows{
                .ui = ui, .lookup = {}, .loader = nullptr, .openArtist = {}};
            // Declared outside the check so that it is still at hand after the page is made. It
            // stays null when no provider is registered, and `lookup` then stays empty too.
            std::shared_ptr<catalogue::ArtistProvider> artists;
            if (c->isRegistered<catalogue::ArtistProvider>()) {
                artists = c->get<catalogue::ArtistProvider>();
                rows.lookup = [artists](QString id, QString storeFront) {
                    return artists->getArtistSummaryByIdAsync(std::move(id), std::move(storeFront));
                };
            }
            // The storefront comes from the row and not from the user's account, so the artist
            // opens in the store it was listed for. Name and artwork address are optional: an
            // artist without attributes or artwork still opens by id.
            rows.openArtist = [c](const apple::Artist &shown, const QString &storeFront) {
                const std::optional<apple::Artwork> artwork = shown.artwork();
                base::navigation::ArtistArgs args;
                args.id = shown.id;
                args.store = storeFront;
                args.name = shown.attributes ? shown.attributes->name : std::nullopt;
                args.artwork = artwork ? artwork->url : std::nullopt;
                base::navigation::ArtistNavigate::open(*base::navigation::NavigationDi::homeI(*c),
                                                       args);
            };
            screens::playlist::PlaylistAuthorPageDeps deps{.ui = ui,
                                                           .sources = playlistPagesAuthorSources(c),
                                                           .rows = std::move(rows),
                                                           .back = {},
                                                           .showMessage = {}};
            // Playlist id, storefront and the likes flag come from the route alone; no object is
            // handed over in the navigation state for this page.
            auto page = std::make_unique<screens::playlist::PlaylistAuthorPage>(
                std::move(deps), route.playlistId, route.storefront, route.likes);
            // The page shares ownership of the provider, so it lives at least as long as the page,
            // whatever becomes of the callbacks that also hold it.
            if (artists) {
                utils::keepAliveWith(page.get(), artists);
            }
            return page;
        });
}

} // namespace

// The returned factory keeps the container's address in its tap handler and `albums` as a raw
// pointer, so both must outlive it. The caller owns the factory.
std::unique_ptr<components::cards::ResourceCardFactory>
makePlaylistTiles(ServiceContainer &container, components::cards::ResourceCardFactory *albums) {
    ServiceContainer *c = &container;
    const ui::UiContext ui = pages::pageUi(container);
    return std::make_unique<screens::playlist::PlaylistCardFactory>(
        ui, [c](const apple::Playlist &playlist) { playlistPagesOpen(c, playlist); }, nullptr,
        albums, QString::fromLatin1(PlaylistDetailDi::kProductName));
}

void ResourceTiles::makeTiles(ServiceContainer &container) {
    ServiceContainer *c = &container;
    // Made first, because the playlist tiles below borrow it by raw pointer. The member order
    // matters as well: `cards` is declared after `albumCards`, so it is destroyed first and never
    // outlives the factory it points to.
    albumCards = std::make_unique<screens::album::AlbumCardFactory>(
        pages::pageUi(container), [c](const apple::Album &album) {
            base::navigation::AlbumNavigate::open(*base::navigation::NavigationDi::homeI(*c),
                                                  album.id, std::nullopt, album);
        });
    cards = makePlaylistTiles(container, albumCards.get());
}

void registerPlaylistPages(ServiceContainer &container) {
    // The detail page's builder asks for this bundle, so it has to be registered before the first
    // such page is built. The calls below just store builders and build no page.
    PlaylistPagesBundle::registerIn(container, makePlaylistPagesServices);
    registerPlaylistDetailPage(container);
    registerPlaylistAuthorPage(container);
    registerAllPlaylistPage(container);
}

} // namespace lirva::app::core::playlist
