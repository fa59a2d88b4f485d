/*
 * Registers the stores, caches, repositories and providers of artists and albums in the service
 * container, along with their pages and the album bloc factory, and hands them out through static
 * getters. The caches are async singletons over one data folder, while repositories and providers
 * are lazy: asking for a provider pulls in its repository, which pulls in its caches. The lazy
 * lambdas hold a plain pointer to the container, so it must outlive them, and a getter works only
 * after the matching scope has been registered.
 */
#include "app/core/artist/artist_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_repository.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/artist_store.h"
#include "app/catalogue/song_provider.h"
#include "app/core/artist/artist_pages.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/spotify_import/spotify_provider.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>

#include <nlohmann/json.hpp>

namespace lirva::app::core::artist {
namespace {

using base::di::ServiceContainer;

// The artist and the album provider both ask for the catalogue service by this name, so it must
// match the name the service is registered under.
const QString kArtistDiCatalogService = QStringLiteral("_catalogAppleHttpsService");

// mkpath also makes missing parents and leaves an existing folder alone, so the three caches can
// share one path. The folder comes by value because a coroutine keeps its parameters in its own
// frame, where a reference could dangle.
template <typename Manager>
QCoro::Task<std::shared_ptr<Manager>> artistDiMakeCache(QString folder) {
    QDir().mkpath(folder);
    co_return std::make_shared<Manager>(folder, utils::QtScheduler::instance());
}

// The backend user the ratings belong to: the "UserId" claim of the
// account token, none without a token or claim (the device's ratings).
QCoro::Task<std::optional<QString>> artistDiUserId(ServiceContainer *c) {
    if (!c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        co_return std::nullopt;
    }
    const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
        c->get<auth::lirva::AuthLirvaProvider>();
    const std::optional<nlohmann::ordered_json> claims = co_await provider->jwtMap();
    // The key is checked before the lookup below because operator[] on a const JSON object must
    // not be given a key that is absent.
    if (!claims || !claims->is_object() || !claims->contains("UserId")) {
        co_return std::nullopt;
    }
    const nlohmann::ordered_json &id = (*claims)["UserId"];
    // The claim may be text or a whole number: "42" and 42 both give the string "42", so the
    // ratings keep one owner whichever form the token uses. A fraction, a boolean or null counts
    // as no user.
    if (id.is_string()) {
        co_return QString::fromStdString(id.get<std::string>());
    }
    if (id.is_number_integer()) {
        co_return QString::number(id.get<qint64>());
    }
    co_return std::nullopt;
}

} // namespace

void ArtistDi::registerServiceBaseScope(ServiceContainer &container,
                                        base::di::Environment environment) {
    Q_UNUSED(environment);
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    ServiceContainer *c = &container;
    container.registerSingleton(std::make_shared<catalogue::ArtistStore>());
    // The path is captured by copy, not read from dataFolder_, so the lambda does not need this
    // delegate to be alive when it runs.
    container.registerSingletonAsync<cache::ArtistDriftManager>(
        [folder]() { return artistDiMakeCache<cache::ArtistDriftManager>(folder); });
    container.registerSingletonAsync<cache::ArtistRatingDriftManager>(
        [folder]() { return artistDiMakeCache<cache::ArtistRatingDriftManager>(folder); });
    container.registerLazySingleton<catalogue::ArtistRepository>([c]() {
        // The storefront lambda shares ownership of the reader and asks it again at each call, as
        // the user lambda does with the token. A change of storefront or account is therefore seen
        // without making a new repository.
        const std::shared_ptr<auth::AuthStoreReader> authStore = c->get<auth::AuthStoreReader>();
        return std::make_shared<catalogue::ArtistRepository>(
            *c->get<cache::ArtistDriftManager>(), *c->get<cache::ArtistRatingDriftManager>(),
            [authStore]() { return authStore->storeFront(); },
            utils::LoggerDi::logger(QStringLiteral("flowArtist")),
            [c]() { return artistDiUserId(c); });
    });
    container.registerLazySingleton<catalogue::ArtistProvider>([c]() {
        return std::make_shared<catalogue::ArtistProvider>(
            *c->get<catalogue::ArtistRepository>(), *c->get<catalogue::ArtistStore>(),
            *c->get<services::network::CatalogAppleHttpsService>(kArtistDiCatalogService),
            *c->get<catalogue::ArtistRatingBackend>(), *c->get<auth::AuthStoreReader>(),
            utils::LoggerDi::logger(QStringLiteral("flowArtist")));
    });
}

void ArtistDi::registerScreenBaseScope(ServiceContainer &container) {
    registerArtistPage(container);
}

void ArtistDi::registerScreenUserScope(ServiceContainer &container,
                                       base::di::Environment environment) {
    Q_UNUSED(container);
    Q_UNUSED(environment);
    // Blocs are made through `bloc`, which takes an artist: the container's
    // factories take no argument.
}

std::shared_ptr<catalogue::ArtistStore> ArtistDi::store(ServiceContainer &container) {
    return container.get<catalogue::ArtistStore>();
}

std::shared_ptr<catalogue::ArtistRepository> ArtistDi::repository(ServiceContainer &container) {
    return container.get<catalogue::ArtistRepository>();
}

std::shared_ptr<catalogue::ArtistProvider> ArtistDi::provider(ServiceContainer &container) {
    return container.get<catalogue::ArtistProvider>();
}

// Given out as the base type, so a caller can handle this cache and the rating cache alike.
std::shared_ptr<cache::DriftManager> ArtistDi::artistCacheManager(ServiceContainer &container) {
    return container.get<cache::ArtistDriftManager>();
}

std::shared_ptr<cache::DriftManager>
ArtistDi::artistRatingCacheManager(ServiceContainer &container) {
    return container.get<cache::ArtistRatingDriftManager>();
}

// Each bloc works on the one shared store and provider; the artist passed in is what sets it apart
// from the others.
std::shared_ptr<catalogue::ArtistBloc> ArtistDi::bloc(ServiceContainer &container,
                                                      std::optional<apple::Artist> artist) {
    return std::make_shared<catalogue::ArtistBloc>(
        *container.get<catalogue::ArtistStore>(), *container.get<catalogue::ArtistProvider>(),
        *container.get<auth::AuthStoreReader>(), std::move(artist));
}

void AlbumDi::registerServiceBaseScope(ServiceContainer &container,
                                       base::di::Environment environment) {
    Q_UNUSED(environment);
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    ServiceContainer *c = &container;
    container.registerSingletonAsync<cache::AlbumDriftManager>(
        [folder]() { return artistDiMakeCache<cache::AlbumDriftManager>(folder); });
    container.registerLazySingleton<catalogue::AlbumRepository>([c]() {
        return std::make_shared<catalogue::AlbumRepository>(
            *c->get<cache::AlbumDriftManager>(),
            utils::LoggerDi::logger(QStringLiteral("flowAlbum")));
    });
    container.registerLazySingleton<catalogue::AlbumProvider>([c]() {
        catalogue::AlbumProvider::TrackLookup lookup;
        // The lookup is settled once, when the provider is first made: a SongProvider registered
        // after that is not picked up and the lookup stays empty. The lambda's shared pointer
        // keeps the song provider alive as long as the lookup is.
        if (c->isRegistered<catalogue::SongProvider>()) {
            std::shared_ptr<catalogue::SongProvider> songs = c->get<catalogue::SongProvider>();
            lookup = [songs](apple::Album album) {
                return songs->ratings().getSongsWithRatingAlbumAsync(std::move(album));
            };
        }
        return std::make_shared<catalogue::AlbumProvider>(
            *c->get<catalogue::AlbumRepository>(),
            *c->get<services::network::CatalogAppleHttpsService>(kArtistDiCatalogService),
            *c->get<auth::AuthStoreReader>(), utils::LoggerDi::logger(QStringLiteral("flowAlbum")),
            std::move(lookup));
    });
}

void AlbumDi::registerScreenBaseScope(ServiceContainer &container) {
    registerAlbumPage(container);
}

void AlbumDi::registerScreenUserScope(ServiceContainer &container,
                                      base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // Registered as a factory, so each request runs this lambda and gets a fresh bloc over the
    // shared album provider. The imported source is checked anew for each bloc and stays empty
    // when no SpotifyProvider is registered.
    container.registerFactory<catalogue::AlbumBloc>([c]() {
        catalogue::ImportedAlbumSource imported;
        if (c->isRegistered<spotify_import::SpotifyProvider>()) {
            // The provider lives as long as the container.
            spotify_import::SpotifyProvider *provider =
                c->get<spotify_import::SpotifyProvider>().get();
            imported = [provider](QString id) {
                return spotify_import::importedAlbumAsync(*provider, std::move(id));
            };
        }
        return std::make_shared<catalogue::AlbumBloc>(*c->get<catalogue::AlbumProvider>(),
                                                      std::move(imported));
    });
}

std::shared_ptr<catalogue::AlbumProvider> AlbumDi::provider(ServiceContainer &container) {
    return container.get<catalogue::AlbumProvider>();
}

// Works only after the screen-user scope is registered, and gives a new bloc at each call.
std::shared_ptr<catalogue::AlbumBloc> AlbumDi::bloc(ServiceContainer &container) {
    return container.get<catalogue::AlbumBloc>();
}

} // namespace lirva::app::core::artist
