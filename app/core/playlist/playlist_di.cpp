/*
 * Wires playlist details into the container and makes the blocs that load them. Cache, repository,
 * catalogue source and provider are shared, while `bloc` builds a new bloc at each call. That bloc
 * gets the provider and the auth store as fixed needs, and albums, shared, library and imported
 * playlists, ISRC lookup and ratings only when their services are registered at that moment. Group
 * play buttons reach the same factory through `GroupCollectionBlocs`.
 */
#include "app/core/playlist/playlist_di.h"

#include "app/apple/common/isrc_key.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/playlist_catalog_source.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/playlist_detail_repository.h"
#include "app/catalogue/song_provider.h"
#include "app/core/playback_adapters/current_play_resource_group.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/library/library_conversion.h"
#include "app/library/library_provider.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/spotify_import/spotify_conversion.h"
#include "app/spotify_import/spotify_provider.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>

namespace lirva::app::core::playlist {
namespace {

using base::di::ServiceContainer;

// The catalogue service is registered under a name, and this text must match that name exactly for
// the lookup to succeed.
const QString kPlaylistDiCatalogService = QStringLiteral("_catalogAppleHttpsService");

QCoro::Task<std::shared_ptr<cache::PlaylistDetailDriftManager>>
playlistDiMakeCache(QString folder) {
    // `folder` is a by-value parameter, so the coroutine owns its text however late it runs.
    QDir().mkpath(folder);
    co_return std::make_shared<cache::PlaylistDetailDriftManager>(folder,
                                                                  utils::QtScheduler::instance());
}

// Looks the songs' ISRCs up and fills the placeholders among them in place.
QCoro::Task<void> playlistDiWarmIsrcs(std::shared_ptr<catalogue::SongProvider> songs,
                                      std::vector<apple::SongPtr> list) {
    QStringList isrcs;
    for (const apple::SongPtr &song : list) {
        // Songs without an ISRC add nothing to the request, but the last loop still visits them.
        if (song && song->attributes && song->attributes->isrc) {
            isrcs.push_back(*song->attributes->isrc);
        }
    }
    if (isrcs.isEmpty()) {
        co_return;
    }
    const std::vector<catalogue::IsrcSong> results =
        co_await songs->lookup().getIsrcResultsAsync(isrcs, false, false);
    // Keyed by the normalised form from `apple::isrcKey`, the counterpart of `song->isrcKey()`
    // below, so different spellings of one code can meet. A result without a song is left out and
    // counts as not found. When two results share a key, the later one replaces the earlier.
    QHash<QString, catalogue::IsrcSong> byKey;
    for (const catalogue::IsrcSong &result : results) {
        if (const std::optional<QString> key = apple::isrcKey(result.isrc); key && result.song) {
            byKey.insert(*key, result);
        }
    }
    for (const apple::SongPtr &song : list) {
        // Tested after the await, so a song that was loaded or marked while the lookup ran is left
        // as it is.
        if (!song || song->loadedIsrc != apple::LoadedState::unload) {
            continue;
        }
        const std::optional<QString> key = song->isrcKey();
        // Take two waiting songs A and B with a result for A only: A is filled from the map, and
        // B, if `loaded()` is false, becomes `unavailable`. A song with no key takes B's way.
        if (key && byKey.contains(*key)) {
            songs->lookup().fillCachedSong(song, byKey);
        } else if (!song->loaded()) {
            // The catalogue has no such recording: the row stops waiting.
            song->setLoadedIsrc(apple::LoadedState::unavailable);
        }
    }
}

} // namespace

void PlaylistDetailDi::registerServiceBaseScope(ServiceContainer &container,
                                                base::di::Environment environment) {
    Q_UNUSED(environment);
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    ServiceContainer *c = &container;
    // The repository takes this cache with a plain `get`, so the cache must be ready before the
    // first request for the repository or the provider.
    container.registerSingletonAsync<cache::PlaylistDetailDriftManager>(
        [folder]() { return playlistDiMakeCache(folder); });
    container.registerLazySingleton<catalogue::PlaylistDetailRepository>([c]() {
        const std::shared_ptr<auth::AuthStoreReader> authStore = c->get<auth::AuthStoreReader>();
        return std::make_shared<catalogue::PlaylistDetailRepository>(
            *c->get<cache::PlaylistDetailDriftManager>(),
            [authStore]() { return authStore->selectedStoreFrontId(); },
            utils::LoggerDi::logger(QStringLiteral("flowPlaylistDetail")));
    });
    container.registerLazySingleton<catalogue::CatalogPlaylistSource>([c]() {
        return std::make_shared<catalogue::CatalogPlaylistSource>(
            *c->get<services::network::CatalogAppleHttpsService>(kPlaylistDiCatalogService));
    });
    container.registerLazySingleton<catalogue::PlaylistDetailProvider>([c]() {
        catalogue::PlaylistDetailProvider::RatingFill ratings;
        // Checked once, when the provider is built. A song provider registered later does not give
        // this provider its rating step.
        if (c->isRegistered<catalogue::SongProvider>()) {
            std::shared_ptr<catalogue::SongProvider> songs = c->get<catalogue::SongProvider>();
            ratings = [songs](apple::Playlist playlist) -> QCoro::Task<void> {
                (void)co_await songs->ratings().getSongsWithRatingPlAsync(std::move(playlist));
            };
        }
        return std::make_shared<catalogue::PlaylistDetailProvider>(
            *c->get<catalogue::PlaylistDetailRepository>(),
            *c->get<catalogue::CatalogPlaylistSource>(), *c->get<auth::AuthStoreReader>(),
            utils::LoggerDi::logger(QStringLiteral("flowPlaylistDetail")), std::move(ratings));
    });
}

void PlaylistDetailDi::registerScreenBaseScope(ServiceContainer &container) {
    registerPlaylistPages(container);
}

void PlaylistDetailDi::registerScreenUserScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(environment);
    // Blocs are made through `bloc`, one per page; the play buttons of album
    // and playlist groups take one per play to load the group's tracks.
    ServiceContainer *c = &container;
    container.registerLazySingleton<playback_adapters::GroupCollectionBlocs>([c]() {
        // The holder is a singleton, but each call of its `make` gives a new bloc.
        // `loadGroupSongsAsync` closes its bloc after the load, so a shared one would be closed
        // for the next play.
        return std::make_shared<playback_adapters::GroupCollectionBlocs>(
            playback_adapters::GroupCollectionBlocs{[c]() { return PlaylistDetailDi::bloc(*c); }});
    });
}

std::shared_ptr<catalogue::PlaylistDetailProvider>
PlaylistDetailDi::provider(ServiceContainer &container) {
    return container.get<catalogue::PlaylistDetailProvider>();
}

std::shared_ptr<catalogue::PlaylistDetailRepository>
PlaylistDetailDi::repository(ServiceContainer &container) {
    return container.get<catalogue::PlaylistDetailRepository>();
}

std::shared_ptr<catalogue::PlaylistDetailBloc> PlaylistDetailDi::bloc(ServiceContainer &container) {
    ServiceContainer *c = &container;
    // The provider and the auth store are required. They are kept in local pointers because the
    // end of the method ties their lifetime to the bloc's.
    std::shared_ptr<catalogue::PlaylistDetailProvider> provider =
        c->get<catalogue::PlaylistDetailProvider>();
    std::shared_ptr<auth::AuthStoreReader> authStore = c->get<auth::AuthStoreReader>();
    catalogue::PlaylistDetailDeps deps{.provider = *provider,
                                       .authStore = *authStore,
                                       .scheduler = utils::QtScheduler::instance()};
    deps.productName = QString::fromLatin1(kProductName);
    if (c->isRegistered<catalogue::AlbumProvider>()) {
        // A plain pointer without ownership: the album provider stays alive through the container,
        // which must therefore outlive the bloc.
        deps.albums = c->get<catalogue::AlbumProvider>().get();
    }
    if (c->isRegistered<services::common::lirva::LirvaService>()) {
        std::shared_ptr<services::common::lirva::LirvaService> lirva =
            c->get<services::common::lirva::LirvaService>();
        deps.sharedPlaylist = [lirva](QString id, bool useCache) {
            return lirva->getSharedPlaylist(std::move(id), useCache);
        };
    }
    if (c->isRegistered<catalogue::SongProvider>()) {
        std::shared_ptr<catalogue::SongProvider> songs = c->get<catalogue::SongProvider>();
        deps.warmIsrcs = [songs](std::vector<apple::SongPtr> list) {
            // The provider pointer is passed by value, so the lookup coroutine holds its own share
            // across the await.
            return playlistDiWarmIsrcs(songs, std::move(list));
        };
        // The returned songs are discarded; the bloc only waits for the rating step to end.
        deps.fillRatings = [songs](std::vector<apple::SongPtr> list) -> QCoro::Task<void> {
            (void)co_await songs->ratings().getSongsWithRatingAsync(std::move(list));
        };
    }
    if (c->isRegistered<app::library::LibraryProvider>()) {
        std::shared_ptr<app::library::LibraryProvider> library =
            c->get<app::library::LibraryProvider>();
        deps.libraryPlaylist =
            [library](QString id, QString storeFront,
                      bool useCache) -> QCoro::Task<std::optional<apple::Playlist>> {
            // `id` is moved as this is its last use, while `storeFront` is passed as it is because
            // the conversion below needs it again. A playlist the library doesn't find gives no
            // value.
            const std::optional<app::library::LibraryPlaylist> found =
                co_await library->fetchAsync(std::move(id), storeFront, useCache);
            co_return found ? app::library::playlistFromLibrary(
                                  *found, QDateTime::currentDateTimeUtc(), storeFront)
                            : std::nullopt;
        };
    }
    if (c->isRegistered<app::spotify_import::SpotifyProvider>()) {
        std::shared_ptr<app::spotify_import::SpotifyProvider> imports =
            c->get<app::spotify_import::SpotifyProvider>();
        deps.importedPlaylist =
            [imports](QString id) -> QCoro::Task<std::optional<apple::Playlist>> {
            // Only ids with this prefix belong to the import. Others give no value at once,
            // without a request to the import provider.
            if (!id.startsWith(QStringLiteral("sp.p-"))) {
                co_return std::nullopt;
            }
            // The prefix has five characters, so "sp.p-abc" becomes "abc". Both the fetch and the
            // conversion get this bare id; a longer prefix would need a new offset here.
            const QString bare = id.mid(5);
            const std::optional<services::network::PlaylistSpotify> found =
                co_await imports->fetchPlaylistByIdAsync(bare);
            co_return found ? std::optional<apple::Playlist>(
                                  app::spotify_import::playlistFromSpotify(bare, *found))
                            : std::nullopt;
        };
    }
    // The services live as long as the container; the bloc holds them too.
    auto bloc = std::make_shared<catalogue::PlaylistDetailBloc>(std::move(deps));
    // The returned pointer's deleter owns the real bloc together with the provider and the auth
    // store. When the last copy goes, `reset` destroys the bloc first, while the deleter still
    // holds both services, so the bloc's destructor can still use what its deps refer to. The
    // lambda is `mutable` because `reset` changes its captured pointer.
    return std::shared_ptr<catalogue::PlaylistDetailBloc>(
        bloc.get(),
        [bloc, provider, authStore](catalogue::PlaylistDetailBloc *) mutable { bloc.reset(); });
}

} // namespace lirva::app::core::playlist
