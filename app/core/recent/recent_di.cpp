/*
 * Wires the recent songs, albums and playlists into the container, each as a provider with a bloc
 * on top. A provider is built from callbacks: one awaits the backend's recent rows and reduces
 * them to ids, and others turn those ids into full models. The bloc refers to its provider, so the
 * two are held together and handed out as one shared pointer. The factories are lazy and look up
 * what they need when they run, so the services they use may be registered later, but before first
 * use.
 */
#include "app/core/recent/recent_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/resource_recent_blocs.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_recent_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/spotify_import/spotify_provider.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::recent {
namespace {

using base::di::ServiceContainer;
using services::common::lirva::LirvaService;

// The name of playlists the product backend keeps.
const QString kRecentProductName = QStringLiteral("Lirva");

// Owns a bloc together with the provider that the bloc was built on. The factories below return a
// pointer to the bloc that shares ownership of this whole struct.
template <typename Provider, typename Bloc>
struct RecentDiHeld {
    // Must stay above `bloc`: members are destroyed in reverse order, so the bloc goes first and
    // can still reach its provider while it is being destroyed.
    std::shared_ptr<Provider> provider;
    std::shared_ptr<Bloc> bloc;
};

// Reduces the recent song rows to their ISRCs in the order received. Rows without one are skipped
// and repeats stay: A, none, B, A gives A, B, A. Unlike the album and playlist versions, the
// result has no separate value for a missing answer. The container is held by address and must
// outlive the task.
QCoro::Task<QStringList> recentDiSongIsrcs(ServiceContainer *c) {
    // The service pointer is a temporary of this full expression, so it stays alive across the
    // suspension until the rows have arrived.
    const std::vector<services::common::lirva::RecentSongUser> rows =
        co_await c->get<LirvaService>()->getRecentSongs();
    QStringList isrcs;
    for (const services::common::lirva::RecentSongUser &row : rows) {
        if (row.isrc) {
            isrcs.push_back(*row.isrc);
        }
    }
    co_return isrcs;
}

// Keeps two outcomes apart: nullopt means the service gave no rows object, while an empty list
// means it answered but no row carried an album id. Turning the first into an empty list would
// hide that difference from the provider.
QCoro::Task<std::optional<QStringList>> recentDiAlbumIds(ServiceContainer *c) {
    const auto rows = co_await c->get<LirvaService>()->getRecentAlbums();
    if (!rows) {
        co_return std::nullopt;
    }
    QStringList ids;
    for (const auto &row : *rows) {
        if (row.albumId) {
            ids.push_back(*row.albumId);
        }
    }
    co_return ids;
}

// Follows the same contract as the album version. The ids are not sorted by origin here; the
// provider gets separate callbacks for catalogue and imported playlists.
QCoro::Task<std::optional<QStringList>> recentDiPlaylistIds(ServiceContainer *c) {
    const auto rows = co_await c->get<LirvaService>()->getRecentPlaylists();
    if (!rows) {
        co_return std::nullopt;
    }
    QStringList ids;
    for (const auto &row : *rows) {
        if (row.playlistId) {
            ids.push_back(*row.playlistId);
        }
    }
    co_return ids;
}

} // namespace

// The provider never sees the container, only three callbacks that look up their service each time
// they are called. Those callbacks keep the container's address, so the container must outlive the
// provider.
void SongRecentDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::SongRecentProvider>([c]() {
        catalogue::SongRecentSources sources;
        sources.recentIsrcs = [c]() { return recentDiSongIsrcs(c); };
        // `onlyCache` is passed on unchanged, so the provider decides it for each lookup. The list
        // is taken by value and moved, which avoids a second copy.
        sources.songsByIsrc = [c](QStringList isrcs, bool onlyCache) {
            return c->get<catalogue::SongProvider>()->lookup().getSongsByIsrcAsync(
                std::move(isrcs), onlyCache, false);
        };
        sources.refreshRatings = [c](std::vector<apple::SongPtr> songs) {
            return c->get<catalogue::SongProvider>()->ratings().refreshSongRatingsAsync(
                std::move(songs));
        };
        return std::make_shared<catalogue::SongRecentProvider>(std::move(sources));
    });
}

void SongRecentDi::registerScreenBaseScope(ServiceContainer &container) {
    registerRecentPage(container);
}

// Builds the bloc on first use from the provider registered in the service-base scope, so that
// registration has to be in place by then.
void SongRecentDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::SongRecentBloc>([c]() {
        using Held = RecentDiHeld<catalogue::SongRecentProvider, catalogue::SongRecentBloc>;
        auto held = std::make_shared<Held>();
        held->provider = c->get<catalogue::SongRecentProvider>();
        // The song store is optional: the bloc gets null when it is not registered. `held` does
        // not own the store, so something else has to keep it alive as long as the bloc.
        catalogue::SongStore *store = c->isRegistered<catalogue::SongStore>()
                                          ? c->get<catalogue::SongStore>().get()
                                          : nullptr;
        held->bloc = std::make_shared<catalogue::SongRecentBloc>(*held->provider, store);
        // The aliasing constructor yields a pointer to the bloc that counts as an owner of `held`,
        // so whoever keeps the bloc keeps the provider too. Returning held->bloc directly would
        // release `held`, and its reference to the provider, at the end of this factory.
        return std::shared_ptr<catalogue::SongRecentBloc>(held, held->bloc.get());
    });
}

void AlbumRecentDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::AlbumRecentProvider>([c]() {
        catalogue::AlbumRecentSources sources;
        sources.recentIds = [c]() { return recentDiAlbumIds(c); };
        // Album lookups take the ids alone; there is no cache choice for the provider to make, as
        // there is for songs.
        sources.albumsById = [c](QStringList ids) {
            return c->get<catalogue::AlbumProvider>()->getAlbumsByIdAsync(std::move(ids));
        };
        return std::make_shared<catalogue::AlbumRecentProvider>(std::move(sources));
    });
}

void AlbumRecentDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::AlbumRecentBloc>([c]() {
        using Held = RecentDiHeld<catalogue::AlbumRecentProvider, catalogue::AlbumRecentBloc>;
        auto held = std::make_shared<Held>();
        held->provider = c->get<catalogue::AlbumRecentProvider>();
        // This bloc is given the shared Qt scheduler, where the song bloc takes a store instead.
        held->bloc = std::make_shared<catalogue::AlbumRecentBloc>(*held->provider,
                                                                  utils::QtScheduler::instance());
        // Shares ownership of `held`, as in the song factory, so the provider stays alive for the
        // bloc.
        return std::shared_ptr<catalogue::AlbumRecentBloc>(held, held->bloc.get());
    });
}

void PlaylistRecentDi::registerServiceBaseScope(ServiceContainer &container,
                                                base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::PlaylistRecentProvider>([c]() {
        catalogue::PlaylistRecentSources sources;
        sources.recentIds = [c]() { return recentDiPlaylistIds(c); };
        sources.catalogPlaylists = [c](QStringList ids) {
            return c->get<catalogue::PlaylistDetailProvider>()->getPlaylistsByIdAsync(
                std::move(ids), false);
        };
        // Imported playlists: the import's metadata, one request for all.
        sources.importedPlaylists =
            [c](QStringList ids) -> QCoro::Task<QHash<QString, apple::Playlist>> {
            // Without the import provider the answer is an empty hash instead of an error.
            if (!c->isRegistered<spotify_import::SpotifyProvider>()) {
                co_return QHash<QString, apple::Playlist>{};
            }
            // The provider stays in this local for the whole await, because the call below
            // receives only a reference to it. `c` belongs to the lambda object, not to the
            // coroutine, so keep its uses ahead of the suspension.
            const std::shared_ptr<spotify_import::SpotifyProvider> provider =
                c->get<spotify_import::SpotifyProvider>();
            co_return co_await spotify_import::importedPlaylistsAsync(*provider, std::move(ids));
        };
        sources.productName = kRecentProductName;
        return std::make_shared<catalogue::PlaylistRecentProvider>(std::move(sources));
    });
}

void PlaylistRecentDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::PlaylistRecentBloc>([c]() {
        using Held = RecentDiHeld<catalogue::PlaylistRecentProvider, catalogue::PlaylistRecentBloc>;
        auto held = std::make_shared<Held>();
        held->provider = c->get<catalogue::PlaylistRecentProvider>();
        held->bloc = std::make_shared<catalogue::PlaylistRecentBloc>(
            *held->provider, utils::QtScheduler::instance());
        // The caller again owns the pair through the bloc pointer; the container's own
        // registration of the provider is not what the bloc depends on.
        return std::shared_ptr<catalogue::PlaylistRecentBloc>(held, held->bloc.get());
    });
}

} // namespace lirva::app::core::recent
