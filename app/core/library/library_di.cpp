/*
 * Registers the library, copy-to-library, playlist import and top-playlist services, with their
 * blocs and pages, in the container. The library forms a chain: a cache manager and a storefront
 * reader feed the repository, the repository and a network service feed the provider, and the
 * provider and the cache feed the store behind the library bloc and the copy provider. Lazy
 * singletons look up their dependencies at first use, so registration order matters little, but
 * the cache manager must be ready and the named network services registered by then. Closures hold
 * a plain container pointer, which must stay valid.
 */
#include "app/core/library/library_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/base/config/app_settings.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/song_provider.h"
#include "app/charts/top_playlist_bloc.h"
#include "app/core/library/library_pages.h"
#include "app/library/copy_to_library_bloc.h"
#include "app/library/library_bloc.h"
#include "app/library/library_provider.h"
#include "app/library/library_store.h"
#include "app/screens/library/library_playlist_access.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/reporting/analytic_service.h"
#include "app/spotify_import/partner_spotify.h"
#include "app/spotify_import/spotify_provider.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>

namespace lirva::app::core::library {
namespace {

using base::di::ServiceContainer;

// The storefront the account browses, as the repositories read it.
class LibraryDiStorefront final : public services::cache_base::SelectedStorefront {
public:
    explicit LibraryDiStorefront(std::shared_ptr<auth::AuthStoreReader> auth)
        : m_auth(std::move(auth)) {}
    // Asks the auth reader on each call and keeps no copy here, so a repository that asks again
    // sees a changed storefront.
    [[nodiscard]] QString selectedStorefrontId() const override {
        return m_auth->selectedStoreFrontId();
    }

private:
    std::shared_ptr<auth::AuthStoreReader> m_auth;
};

QCoro::Task<std::shared_ptr<cache::LibraryPlaylistDriftManager>>
libraryDiMakeCache(QString folder) {
    // Must come before the manager is built over the folder. mkpath also creates missing parent
    // folders and accepts a folder that is already there.
    QDir().mkpath(folder);
    co_return std::make_shared<cache::LibraryPlaylistDriftManager>(folder,
                                                                   utils::QtScheduler::instance());
}

QString libraryDiNameId(ServiceContainer *c) {
    if (c->isRegistered<base::config::AppSettings>()) {
        if (const auto &config = c->get<base::config::AppSettings>()->config();
            config && config->nameId) {
            return *config->nameId;
        }
    }
    return {};
}

// Returns a copy, so the caller can go on using it if the settings load another configuration;
// empty when there are no settings or no configuration.
std::optional<base::config::AppConfig> libraryDiConfig(ServiceContainer *c) {
    return c->isRegistered<base::config::AppSettings>()
               ? c->get<base::config::AppSettings>()->config()
               : std::nullopt;
}

} // namespace

void LibraryDi::registerServiceBaseScope(ServiceContainer &container,
                                         base::di::Environment environment) {
    Q_UNUSED(environment);
    // A non-empty dataFolder_ replaces the application's folder. The choice is made now and copied
    // into the closure below, so changing dataFolder_ after registration has no effect on the
    // cache.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    ServiceContainer *c = &container;
    // The repository and the store below dereference this manager as soon as they are created, so
    // its asynchronous creation has to finish before either of them is looked up.
    container.registerSingletonAsync<cache::LibraryPlaylistDriftManager>(
        [folder]() { return libraryDiMakeCache(folder); });
    container.registerLazySingleton<LibraryDiStorefront>(
        [c]() { return std::make_shared<LibraryDiStorefront>(c->get<auth::AuthStoreReader>()); });
    // Written as app::library because plain library would name app::core::library in here. The
    // constructor receives the objects rather than the shared pointers, so the container remains
    // their owner and must keep them.
    container.registerLazySingleton<app::library::LibraryRepository>([c]() {
        return std::make_shared<app::library::LibraryRepository>(
            *c->get<cache::LibraryPlaylistDriftManager>(), *c->get<LibraryDiStorefront>(),
            &utils::LoggerDi::logger(QStringLiteral("flowLibrary")));
    });
    // The network service is looked up by type and name together, so this string has to match the
    // name used where the service is registered.
    container.registerLazySingleton<app::library::LibraryProvider>([c]() {
        return std::make_shared<app::library::LibraryProvider>(
            *c->get<services::network::LibraryAppleHttpsService>(
                QStringLiteral("_libraryAppleHttpsService")),
            *c->get<app::library::LibraryRepository>());
    });
    container.registerLazySingleton<app::library::LibraryStore>([c]() {
        return std::make_shared<app::library::LibraryStore>(
            *c->get<cache::LibraryPlaylistDriftManager>(),
            *c->get<app::library::LibraryProvider>());
    });
}

void LibraryDi::registerScreenBaseScope(ServiceContainer &container) {
    registerLibraryPage(container);
}

void LibraryDi::registerScreenUserScope(ServiceContainer &container,
                                        base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<app::library::LibraryBloc>([c]() {
        return std::make_shared<app::library::LibraryBloc>(*c->get<app::library::LibraryStore>());
    });
}

std::shared_ptr<app::library::LibraryProvider> LibraryDi::provider(ServiceContainer &container) {
    return container.get<app::library::LibraryProvider>();
}

std::shared_ptr<app::library::LibraryStore> LibraryDi::store(ServiceContainer &container) {
    return container.get<app::library::LibraryStore>();
}

std::shared_ptr<app::library::LibraryBloc> LibraryDi::bloc(ServiceContainer &container) {
    return container.get<app::library::LibraryBloc>();
}

void CopyToLibraryDi::registerServiceBaseScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<app::library::CopyToLibraryProvider>([c]() {
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList)> byIsrc;
        // Checked when the copy provider is first built. Without a song provider the function
        // stays empty, and one registered later is not picked up.
        if (c->isRegistered<catalogue::SongProvider>()) {
            std::shared_ptr<catalogue::SongProvider> songs = c->get<catalogue::SongProvider>();
            // Captures live in the closure, not in the coroutine frame, so the stored function has
            // to outlive any lookup it started. The list is taken by value and belongs to the
            // frame.
            byIsrc = [songs](QStringList isrcs) -> QCoro::Task<std::vector<apple::SongPtr>> {
                co_return co_await songs->lookup().getSongsByIsrcAsync(std::move(isrcs));
            };
        }
        // nameId is a snapshot taken at this first build. Designated initializers have to follow
        // the order in which Deps declares its members.
        return std::make_shared<app::library::CopyToLibraryProvider>(
            app::library::CopyToLibraryProvider::Deps{
                .library = *c->get<app::library::LibraryProvider>(),
                .store = *c->get<app::library::LibraryStore>(),
                .service = *c->get<services::network::LibraryAppleHttpsService>(
                    QStringLiteral("_libraryAppleHttpsService")),
                .nameId = libraryDiNameId(c),
                .songsByIsrc = std::move(byIsrc),
                .scheduler = utils::QtScheduler::instance()});
    });
    // The add-to-library button's view of the library.
    container.registerLazySingleton<components::play_buttons::LibraryPlaylistAccess>([c]() {
        return std::make_shared<screens::library::LibraryPlaylistAccessOverStore>(
            *c->get<app::library::LibraryStore>(), *c->get<app::library::CopyToLibraryProvider>());
    });
}

std::shared_ptr<components::play_buttons::LibraryPlaylistAccess>
CopyToLibraryDi::playlistAccess(ServiceContainer &container) {
    return container.get<components::play_buttons::LibraryPlaylistAccess>();
}

void CopyToLibraryDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
    // The picker opens from the playlist page; it has no route.
}

std::shared_ptr<app::library::CopyToLibraryBloc>
CopyToLibraryDi::bloc(ServiceContainer &container, app::library::CopyToLibraryModel model) {
    ServiceContainer *c = &container;
    // The bloc is made anew for each call, but the provider is the shared one. This pointer is
    // dropped on return, so the container has to keep the provider alive while the bloc uses it.
    std::shared_ptr<app::library::CopyToLibraryProvider> provider =
        c->get<app::library::CopyToLibraryProvider>();
    return std::make_shared<app::library::CopyToLibraryBloc>(
        *provider, std::move(model), [c](const QString &event) {
            // Checked for each event, so the bloc works without analytics and picks up a service
            // registered later.
            if (!c->isRegistered<services::reporting::AnalyticService>()) {
                return;
            }
            auto analytics = c->get<services::reporting::AnalyticService>();
            // Every event name other than createNewCopy is reported as an addition to a playlist.
            if (event == QStringLiteral("createNewCopy")) {
                analytics->createNewCopy();
            } else {
                analytics->addToPlaylist();
            }
        });
}

void SpotifyDi::registerServiceBaseScope(ServiceContainer &container,
                                         base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<spotify_import::SpotifyProvider>([c]() {
        const std::optional<base::config::AppConfig> config = libraryDiConfig(c);
        QStringList hosts{QStringLiteral("spotify.link"), QStringLiteral("spotify.app.link")};
        if (config) {
            const QString configured =
                config->spotifyApi.properties.value(QStringLiteral("shortLinkHosts"));
            if (!configured.isEmpty()) {
                // The configured list replaces the defaults instead of adding to them. Empty parts
                // are dropped, so a,,b gives a and b, but parts are not trimmed: the value must
                // have no spaces around its commas.
                hosts = configured.split(QLatin1Char(','), Qt::SkipEmptyParts);
            }
        }
        // Left empty when there is no auth provider. Otherwise it asks the provider on each call,
        // so an authorization gained or lost later is seen.
        std::function<bool()> authorized;
        if (c->isRegistered<auth::spotify::AuthSpotifyProvider>()) {
            std::shared_ptr<auth::spotify::AuthSpotifyProvider> auth =
                auth::spotify::AuthSpotifyDi::provider(*c);
            authorized = [auth]() { return auth->hasUserAuthorization(); };
        }
        // The three services are found by type and name, and all must be registered by the time
        // this runs. The host list is fixed from here on, since the configuration was read for
        // this one build.
        return std::make_shared<spotify_import::SpotifyProvider>(
            spotify_import::SpotifyProvider::Deps{
                .playlists = *c->get<services::network::PlaylistSpotifyHttpsService>(
                    QStringLiteral("PlaylistSpotifyHttpsDi")),
                .albums = *c->get<services::network::AlbumSpotifyHttpsService>(
                    QStringLiteral("_albumSpotifyHttpsService")),
                .tracks = *c->get<services::network::TrackSpotifyHttpsService>(
                    QStringLiteral("_trackSpotifyHttpsService")),
                .logger = utils::LoggerDi::logger(QStringLiteral("flowSpotify")),
                .hasUserAuthorization = std::move(authorized),
                .shortLinkHosts = hosts,
                .fetchPage = {}});
    });
}

void SpotifyDi::registerScreenBaseScope(ServiceContainer &container) {
    registerSpotifyPage(container);
}

void PartnerSpotifyDi::registerServiceBaseScope(ServiceContainer &container,
                                                base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<spotify_import::PartnerSpotifyProvider>([c]() {
        return std::make_shared<spotify_import::PartnerSpotifyProvider>(
            *c->get<services::network::PartnerSpotifyHttpsService>(
                QStringLiteral("_partnerSpotifyHttpsService")));
    });
}

void PartnerSpotifyDi::registerScreenUserScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(environment);
    // A factory, unlike the singletons around it: each lookup makes a new bloc, so two screens do
    // not share its state.
    container.registerFactory<spotify_import::PartnerSpotifyBloc>(
        []() { return std::make_shared<spotify_import::PartnerSpotifyBloc>(); });
}

void TopPlaylistDi::registerServiceBaseScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // Created at the first lookup, which is also when the named catalogue service must exist.
    container.registerLazySingleton<charts::TopPlaylistProvider>([c]() {
        return std::make_shared<charts::TopPlaylistProvider>(
            *c->get<services::network::CatalogAppleHttpsService>(
                QStringLiteral("_catalogAppleHttpsService")));
    });
}

void TopPlaylistDi::registerScreenBaseScope(ServiceContainer &container) {
    registerTopPlaylistPage(container);
}

} // namespace lirva::app::core::library
