/*
 * Builds the library, charts and Spotify pages for the navigation registry and opens the
 * copy-to-library picker. Registering a page stores a builder that runs when the route is shown,
 * so services are looked up at that moment and not at registration. The builders and the page
 * callbacks hold a plain pointer to the container, which must therefore outlive the registry, the
 * pages and the picker. Objects a page refers to by pointer or reference, such as the card factory
 * or a provider, are tied to the page before it is returned. Playlist tiles of the three pages
 * open through one shared helper.
 */
#include "app/core/library/library_pages.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_events.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/spotify_authorization.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/all_playlist_bloc.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/charts/top_playlist_bloc.h"
#include "app/core/error/error_di.h"
#include "app/core/library/library_di.h"
#include "app/core/pages/page_theme.h"
#include "app/core/settings/di/settings_page_di.h"
#include "app/core/sign_in/auth_di.h"
#include "app/library/copy_to_library_bloc.h"
#include "app/library/library_bloc.h"
#include "app/library/library_conversion.h"
#include "app/screens/error/custom_error.h"
#include "app/screens/library/copy_to_library_dialog.h"
#include "app/screens/library/library_page.h"
#include "app/screens/library/top_playlist_page.h"
#include "app/screens/playlist/playlist_card.h"
#include "app/screens/spotify/spotify_page.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/review_service.h"
#include "app/services/settings/settings_store.h"
#include "app/settings/settings_bloc.h"
#include "app/settings/storefront_selection.h"
#include "app/spotify_import/spotify_bloc.h"
#include "app/spotify_import/spotify_conversion.h"
#include "app/spotify_import/spotify_featured.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

namespace lirva::app::core::library {
namespace {

using base::di::ServiceContainer;

// Called while a page or the picker is being built, so the theme is asked for anew each time.
ui::UiContext libraryPagesUi(const ServiceContainer &container) {
    return ui::UiContext{pages::pageTheme(container), utils::QtScheduler::instance()};
}

// Analytics is optional: without the service the playlist still opens, it is just not reported.
void libraryPagesLogOpen(ServiceContainer *c) {
    if (c->isRegistered<services::reporting::AnalyticService>()) {
        c->get<services::reporting::AnalyticService>()->openPlaylist();
    }
}

// Opens a tile's playlist; the All tile of the charts with every chart
// playlist as its resources.
void libraryPagesOpen(ServiceContainer *c, const apple::Playlist &playlist) {
    // Without an id the detail page has nothing to load, so the click does nothing and is not
    // reported either.
    if (!playlist.id) {
        return;
    }
    base::navigation::PlaylistDetailArgs args;
    args.id = playlist.id;
    args.name = playlist.attributes ? playlist.attributes->name : std::nullopt;
    args.heroTag = playlist.id;
    // std::any gives back just the exact type stored in it, so the receiver has to expect one of
    // two: the apple::Playlist set here, or the catalogue::PlaylistResources that may replace it
    // below.
    std::any inner(playlist);
    // Both conditions are needed. An "id.all" tile with three chart playlists travels as a
    // PlaylistResources of those three; the same tile without resources, or an ordinary playlist
    // that has some, travels as the playlist itself.
    if (playlist.resources && playlist.id == QStringLiteral("id.all")) {
        catalogue::PlaylistResources resources(playlist.resources->begin(),
                                               playlist.resources->end());
        inner = std::any(resources);
    }
    base::navigation::PlaylistDetailNavigate::open(*base::navigation::NavigationDi::homeI(*c), args,
                                                   inner);
    libraryPagesLogOpen(c);
}

// Falls back to the public host in three cases: the settings are not registered, there is no
// configuration, or "webHost" is missing or empty. Callers thus get a non-empty host.
QString libraryPagesWebHost(ServiceContainer *c) {
    if (c->isRegistered<base::config::AppSettings>()) {
        if (const auto &config = c->get<base::config::AppSettings>()->config()) {
            const QString host = config->spotifyApi.properties.value(QStringLiteral("webHost"));
            if (!host.isEmpty()) {
                return host;
            }
        }
    }
    return QStringLiteral("open.spotify.com");
}

} // namespace

// The bloc is asked of LibraryDi here, while the charts and Spotify builders make their own on
// each run.
void registerLibraryPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::library,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = libraryPagesUi(*c);
            auto cards = std::make_shared<screens::playlist::PlaylistCardFactory>(
                ui, [c](const apple::Playlist &playlist) { libraryPagesOpen(c, playlist); });
            // Read once per page: the converter keeps this copy, so a storefront changed while the
            // page is open applies from the next build. The time, by contrast, is taken anew at
            // each conversion.
            const QString own = c->get<auth::AuthStoreReader>()->storeFront();
            screens::library::LibraryPageDeps deps{
                .ui = ui,
                .bloc = LibraryDi::bloc(*c),
                .cards = cards.get(),
                .toPlaylist = [own](const app::library::LibraryPlaylist &playlist) {
                    return app::library::playlistFromLibrary(playlist,
                                                             QDateTime::currentDateTimeUtc(), own);
                }};
            auto page = std::make_unique<screens::library::LibraryPage>(std::move(deps));
            // The page gets a plain pointer to the factory, and the shared pointer here ends when
            // the builder returns. Tying the factory to the page keeps that pointer valid.
            utils::keepAliveWith(page.get(), cards);
            return page;
        });
}

// The charts' storefront card: the settings' storefronts, and a pick that
// goes to the authorisation bloc, then reloads these charts (300 ms) and
// every playlist list (700 ms) for the new storefront.
void libraryPagesStorefronts(ServiceContainer *c, screens::library::TopPlaylistPageDeps &deps) {
    // Both blocs are required, since a pick reads the settings and then goes through the
    // authorisation. If either is absent the three storefront members of `deps` stay unset, and
    // the charts page is built without them.
    if (!c->isRegistered<app::settings::SettingsBloc>() ||
        !c->isRegistered<auth::sign_in::AuthBloc>()) {
        return;
    }
    deps.settings = settings::SettingsPageDi::bloc(*c);
    // Asks the store on each call, so the page sees the new storefront after a pick without being
    // rebuilt.
    deps.selectedStorefront = [c]() {
        return core::sign_in::AuthDi::store(*c)->selectedStoreFrontId();
    };
    // Held weakly because the delayed reload can come after the page has gone. The bloc was built
    // on a provider that the page keeps alive, so a strong pointer here could make the bloc
    // outlast it.
    const std::weak_ptr<charts::TopPlaylistBloc> chartBloc = deps.bloc;
    deps.selectStorefront = [c, chartBloc](app::settings::StorefrontData storefront) {
        app::settings::StorefrontSelectionDeps selection =
            settings::SettingsPageDi::storefrontSelection(*c);
        // Replaces just the chart reload of the prepared selection, since this page's bloc is made
        // per visit and is known here. Once the bloc is gone the reload does nothing.
        selection.reloadTopPlaylists = [chartBloc]() {
            if (const std::shared_ptr<charts::TopPlaylistBloc> bloc = chartBloc.lock()) {
                bloc->add(std::make_shared<charts::LoadTopPlaylistEvent>(false));
            }
        };
        return app::settings::StorefrontSelection::select(std::move(selection),
                                                          std::move(storefront));
    };
}

void registerTopPlaylistPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::topPlaylist,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = libraryPagesUi(*c);
            auto cards = std::make_shared<screens::playlist::PlaylistCardFactory>(
                ui, [c](const apple::Playlist &playlist) { libraryPagesOpen(c, playlist); });
            std::shared_ptr<charts::TopPlaylistProvider> provider =
                c->get<charts::TopPlaylistProvider>();
            // The reader is shared with the bloc's callback, which asks for the storefront
            // whenever the bloc calls it. A reload after a pick therefore uses the new storefront,
            // not the one from when the page was built.
            std::shared_ptr<auth::AuthStoreReader> auth = c->get<auth::AuthStoreReader>();
            auto bloc = std::make_shared<charts::TopPlaylistBloc>(
                *provider, [auth]() { return auth->selectedStoreFrontId(); });
            screens::library::TopPlaylistPageDeps deps{
                .ui = ui, .bloc = bloc, .cards = cards.get()};
            // Has to stand between filling `deps.bloc` and moving `deps` into the page: the weak
            // pointer for the reload is taken from that member.
            libraryPagesStorefronts(c, deps);
            auto page = std::make_unique<screens::library::TopPlaylistPage>(std::move(deps));
            utils::keepAliveWith(page.get(), cards);
            // The bloc was given the provider by reference and does not own it through that, so
            // the page keeps the provider alive as well.
            utils::keepAliveWith(page.get(), provider);
            return page;
        });
}

void registerSpotifyPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::spotify,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = libraryPagesUi(*c);
            std::shared_ptr<spotify_import::SpotifyProvider> provider =
                c->get<spotify_import::SpotifyProvider>();
            auto bloc = std::make_shared<spotify_import::SpotifyBloc>(
                *provider, utils::QtScheduler::instance());
            // Resolved once, so the page and its featured links work with the same host.
            const QString webHost = libraryPagesWebHost(c);
            screens::spotify::SpotifyPageDeps deps{
                .ui = ui,
                .bloc = bloc,
                .webHost = webHost,
                .featured = spotify_import::spotifyFeaturedLinks(webHost),
                .openPlaylist =
                    [c](const QString &id, const spotify_import::PlaylistSpotify &playlist) {
                        // Converting first lets an imported playlist take the same way as a
                        // library tile, including the check for an id and the analytics call.
                        libraryPagesOpen(c, spotify_import::playlistFromSpotify(id, playlist));
                    },
                .openAlbum =
                    [c](const spotify_import::AlbumSpotify &album) {
                        // An album without an id is ignored. The prefix is put before the
                        // service's own id, so album "42" opens as "sp.a-42".
                        if (album.id) {
                            base::navigation::AlbumNavigate::open(
                                *base::navigation::NavigationDi::homeI(*c),
                                QStringLiteral("sp.a-") + *album.id);
                        }
                    }};
            // The user's own account of the service, connected in the browser.
            if (c->isRegistered<auth::spotify::SpotifyAuthorization>()) {
                const std::shared_ptr<auth::spotify::SpotifyAuthorization> account =
                    auth::spotify::AuthSpotifyDi::authorization(*c);
                // The three account hooks are set together or not at all. Availability is checked
                // once, when the page is built. Each hook shares ownership of the authorisation,
                // so it stays alive as long as the page holds them.
                if (account->isAvailable()) {
                    deps.accountConnected = [account]() { return account->isConnected(); };
                    deps.connectAccount = [account]() { return account->startAsync(); };
                    // `context` bounds the connection: Qt drops it when that object is destroyed,
                    // so `changed` is not called for a widget that no longer exists.
                    deps.watchAccount = [account](QObject *context, std::function<void()> changed) {
                        QObject::connect(account.get(),
                                         &auth::spotify::SpotifyAuthorization::connectedChanged,
                                         context, std::move(changed));
                    };
                }
            }
            auto page = std::make_unique<screens::spotify::SpotifyPage>(
                std::move(deps), base::navigation::SpotifyNavigate::settings(state));
            utils::keepAliveWith(page.get(), provider);
            return page;
        });
}

// Packs the loose arguments into the model. Whether the picker can open is checked on each call,
// so an opener may be created before the copy provider is registered.
CopyToLibraryOpener copyToLibraryOpener(ServiceContainer &container) {
    ServiceContainer *c = &container;
    return [c](QWidget *anchor, std::optional<QString> name, std::vector<apple::SongPtr> songs,
               QString sourceId, bool hasResources) {
        app::library::CopyToLibraryModel model;
        model.name = std::move(name);
        model.songs = std::move(songs);
        model.sourceId = std::move(sourceId);
        model.hasResources = hasResources;
        openCopyToLibrary(*c, anchor, std::move(model));
    };
}

void openCopyToLibrary(ServiceContainer &container, QWidget *parent,
                       app::library::CopyToLibraryModel model) {
    if (!container.isRegistered<app::library::CopyToLibraryProvider>()) {
        return;
    }
    ServiceContainer *c = &container;
    // Allocated on the heap because open() returns at once and the dialog lives on after this
    // function.
    auto *dialog = new screens::library::CopyToLibraryDialog(
        libraryPagesUi(container), CopyToLibraryDi::bloc(container, std::move(model)),
        [c](std::optional<QString> id, std::optional<int>) {
            // No id means there is no target playlist to show, so the user stays where they are.
            // Otherwise the detail page gets the id alone, with no name or payload.
            if (!id) {
                return;
            }
            base::navigation::PlaylistDetailArgs args;
            args.id = id;
            base::navigation::PlaylistDetailNavigate::open(
                *base::navigation::NavigationDi::homeI(*c), args);
        },
        parent);
    // The panel is built when an error occurs: the exception is wrapped for the common error view,
    // which receives the dialog's retry action and the parent to sit in.
    dialog->setErrorPanel([c](const std::exception_ptr &error, std::function<void()> retry,
                              QWidget *panelParent) -> QWidget * {
        return error::ErrorDi::errorView(*c, services::errors::ErrorObject(error), std::move(retry),
                                         panelParent);
    });
    if (container.isRegistered<services::ReviewService>()) {
        dialog->setReview([c]() {
            // A review service is made per request: the task keeps it alive.
            auto ask = [](std::shared_ptr<services::ReviewService> service) -> QCoro::Task<void> {
                co_await service->review(services::ReviewType::copy);
            };
            // The service is passed as an argument, not captured: a coroutine copies its
            // parameters into its own frame, while captures stay in the lambda object, which ends
            // with this callback.
            utils::spawn(ask(c->get<services::ReviewService>()));
        });
    }
    // Without this attribute a closed picker would stay in memory, hidden, until its parent is
    // destroyed. The hooks above are set before open() so that they are in place when the dialog
    // appears.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace lirva::app::core::library
