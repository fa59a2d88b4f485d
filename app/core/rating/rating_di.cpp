/*
 * Wires rated songs, rated artists and favourite playlists into the container. Providers are
 * registered in the service-base scope and get their data through callbacks that look services up
 * when called, while the blocs over them are registered in the screen-user scope. Everything is
 * lazy, so nothing is fetched by registering. A bloc takes its provider by reference, so it is
 * handed out as a shared pointer that also owns a share in that provider.
 */
#include "app/core/rating/rating_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/liked_playlist_bloc.h"
#include "app/catalogue/rating_artist_bloc.h"
#include "app/catalogue/rating_song_bloc.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/core/library/library_pages.h"
#include "app/l10n/custom_localization.h"
#include "app/services/cache_base/task_saver.h"
#include "app/services/common/lirva/lirva_service.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QElapsedTimer>

namespace lirva::app::core::rating {
namespace {

using base::di::ServiceContainer;
using services::common::lirva::LirvaService;

// Asked anew at each call, so a storefront changed after registration is picked up. Without an
// auth reader the result is an empty string.
QString ratingDiStoreFront(ServiceContainer *c) {
    return c->isRegistered<auth::AuthStoreReader>() ? c->get<auth::AuthStoreReader>()->storeFront()
                                                    : QString();
}

QCoro::Task<std::optional<QStringList>> ratingDiRatedIsrcs(ServiceContainer *c, bool liked) {
    // Kept in a local so that the coroutine itself holds the service while it is suspended below.
    const std::shared_ptr<LirvaService> service = c->get<LirvaService>();
    const std::optional<std::vector<services::common::lirva::RecentSongUser>> rows =
        co_await service->getRatingSongs(liked);
    // No answer and an empty answer stay distinct: nullopt means the service returned no rows
    // object, an empty list means it returned no row with an ISRC.
    if (!rows) {
        co_return std::nullopt;
    }
    QStringList isrcs;
    // Rows without an ISRC are skipped, as songs are looked up by it later. Three rows of which
    // one has none give two entries, in the service's order; duplicates are kept.
    for (const services::common::lirva::RecentSongUser &row : *rows) {
        if (row.isrc) {
            isrcs.push_back(*row.isrc);
        }
    }
    co_return isrcs;
}

catalogue::RatingSongSources ratingDiSongSources(ServiceContainer *c) {
    catalogue::RatingSongSources sources;
    // The callbacks capture the container pointer and not the services, so a service is resolved
    // when its callback first needs it and need not exist when the sources are put together.
    sources.ratedIsrcs = [c](bool liked) { return ratingDiRatedIsrcs(c, liked); };
    // Ratings wait in the queue for a minute or more before they are sent:
    // a list opened meanwhile counts them as given.
    sources.queuedRatings = [c]() -> QCoro::Task<std::vector<std::pair<QString, int>>> {
        using services::cache_base::TaskSaver;
        // Asks for readiness and not mere registration. Until the queue is ready it counts as
        // holding no ratings, so the list can still be loaded.
        if (!c->isReady(base::di::ServiceKey::of<TaskSaver>())) {
            co_return std::vector<std::pair<QString, int>>{};
        }
        // The local lives in the coroutine's frame and keeps the saver alive until its answer has
        // arrived.
        const std::shared_ptr<TaskSaver> saver = c->get<TaskSaver>();
        co_return co_await saver->queuedRatings();
    };
    sources.songsByIsrc = [c](QStringList isrcs) {
        return c->get<catalogue::SongProvider>()->lookup().getSongsByIsrcAsync(std::move(isrcs));
    };
    sources.songsById = [c](QStringList ids) {
        return c->get<catalogue::SongProvider>()->lookup().getSongsByIdAsync(std::move(ids));
    };
    // The returned value is dropped on purpose; awaiting the task just tells the caller when the
    // lookup is over.
    sources.fillFromCache = [c](std::vector<apple::SongPtr> songs) -> QCoro::Task<void> {
        (void)co_await c->get<catalogue::SongProvider>()->ratings().getSongsWithRatingAsync(
            std::move(songs), true);
    };
    sources.libraryIds = [c]() -> std::optional<QSet<QString>> {
        const std::optional<QHash<QString, catalogue::NativeSong>> &library =
            c->get<catalogue::SongProvider>()->librarySong();
        // Nullopt says that the provider has no library to compare with, which differs from an
        // empty set, where the library is there but has no songs.
        if (!library) {
            return std::nullopt;
        }
        // Stored in a local because both iterators must come from the same list; two calls of
        // `keys()` would make two separate temporaries.
        const QList<QString> keys = library->keys();
        return QSet<QString>(keys.begin(), keys.end());
    };
    sources.storeFront = [c]() { return ratingDiStoreFront(c); };
    sources.scheduler = &utils::QtScheduler::instance();
    return sources;
}

// A bloc together with the provider it borrows, kept as long as the bloc.
template <typename Provider, typename Bloc>
struct RatingDiHeld {
    // The order of the two members matters: they are destroyed in reverse, so this share in the
    // provider is released after the one in the bloc that refers to it.
    std::shared_ptr<Provider> provider;
    std::shared_ptr<Bloc> bloc;
};

} // namespace

void RatingSongDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::RatingSongProvider>(
        [c]() { return std::make_shared<catalogue::RatingSongProvider>(ratingDiSongSources(c)); });
}

void RatingSongDi::registerScreenBaseScope(ServiceContainer &container) {
    registerRatingPage(container);
}

void RatingSongDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    // Registers two singletons of the same type, told apart by name: 1 becomes "love" and -1
    // becomes "disliked". Both use the one song provider. The rating is captured by value, as the
    // loop variable is gone when the factory runs.
    for (const int rating : {1, -1}) {
        container.registerLazySingleton<catalogue::RatingSongBloc>(
            [c, rating]() {
                using Held = RatingDiHeld<catalogue::RatingSongProvider, catalogue::RatingSongBloc>;
                auto held = std::make_shared<Held>();
                held->provider = c->get<catalogue::RatingSongProvider>();
                // The store is optional and the bloc gets null without it. It is not part of
                // `held`, so the returned pointer does not keep it alive.
                catalogue::SongStore *store = c->isRegistered<catalogue::SongStore>()
                                                  ? c->get<catalogue::SongStore>().get()
                                                  : nullptr;
                held->bloc =
                    std::make_shared<catalogue::RatingSongBloc>(rating, *held->provider, store);
                // The aliasing constructor yields a pointer to the bloc that shares the reference
                // count of `held`. As long as someone holds the bloc, the provider lives too;
                // returning `held->bloc` alone would lose that.
                return std::shared_ptr<catalogue::RatingSongBloc>(held, held->bloc.get());
            },
            rating == 1 ? QStringLiteral("love") : QStringLiteral("disliked"));
    }
}

// The names must match those used at registration. The test is for 1 alone, so -1 and any other
// value select "disliked".
std::shared_ptr<catalogue::RatingSongBloc> RatingSongDi::bloc(ServiceContainer &container,
                                                              int rating) {
    return container.get<catalogue::RatingSongBloc>(rating == 1 ? QStringLiteral("love")
                                                                : QStringLiteral("disliked"));
}

void RatingSongDi::copyLoved(ServiceContainer &container, QWidget *anchor) {
    // The blocs exist just in the screen-user scope, so without it there is nothing to copy and no
    // dialog is opened.
    if (!container.isRegistered<catalogue::RatingSongBloc>(QStringLiteral("love"))) {
        return;
    }
    const std::shared_ptr<catalogue::RatingSongBloc> loved = blocLove(container);
    const std::optional<catalogue::RatingSongViewModel> &shown = loved->state().data();
    app::library::CopyToLibraryModel model;
    model.name = l10n::CustomLocalization().likedPlTitleName();
    // The bloc may have no data yet; the copy dialog is then opened with an empty song list.
    model.songs = shown ? shown->getCopySongs() : std::vector<apple::SongPtr>{};
    model.sourceId = QStringLiteral("love");
    library::openCopyToLibrary(container, anchor, std::move(model));
}

void RatingArtistDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::RatingArtistProvider>([c]() {
        catalogue::RatingArtistSources sources;
        // Updates the artist provider, which is also where `ratedIds` reads its entries, so ids
        // read after a finished sync reflect it.
        sources.sync = [c]() { return c->get<catalogue::ArtistProvider>()->updateArtistsAsync(); };
        sources.ratedIds = [c](int rating) {
            QStringList ids;
            for (const apple::ArtistRating &entry :
                 c->get<catalogue::ArtistProvider>()->getRatingAll(rating)) {
                ids.push_back(entry.id);
            }
            return ids;
        };
        sources.summaries = [c](QStringList ids) {
            return c->get<catalogue::ArtistProvider>()->getArtistSummariesByIdAsync(
                std::move(ids), ratingDiStoreFront(c));
        };
        // Starts when the provider is first made, so `nowMs` counts milliseconds from then and not
        // the time of day; use it for differences. The clock is shared so that copies of the
        // callback read the same one.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        sources.nowMs = [clock]() { return clock->elapsed(); };
        return std::make_shared<catalogue::RatingArtistProvider>(std::move(sources));
    });
}

void RatingArtistDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::RatingArtistBloc>([c]() {
        using Held = RatingDiHeld<catalogue::RatingArtistProvider, catalogue::RatingArtistBloc>;
        auto held = std::make_shared<Held>();
        held->provider = c->get<catalogue::RatingArtistProvider>();
        // The bloc gets a reference to the provider, which is why `held` is filled with the
        // provider first and returned through the aliasing pointer, as for the songs. There is a
        // single unnamed bloc here, not one per rating.
        held->bloc = std::make_shared<catalogue::RatingArtistBloc>(*held->provider);
        return std::shared_ptr<catalogue::RatingArtistBloc>(held, held->bloc.get());
    });
}

std::shared_ptr<catalogue::RatingArtistBloc> RatingArtistDi::bloc(ServiceContainer &container) {
    return container.get<catalogue::RatingArtistBloc>();
}

void LikedPlaylistDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::LikedPlaylistProvider>([c]() {
        return std::make_shared<catalogue::LikedPlaylistProvider>(
            [c]() { return c->get<LirvaService>()->getFavoritePlaylists(); });
    });
}

void LikedPlaylistDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::LikedPlaylistBloc>([c]() {
        using Held = RatingDiHeld<catalogue::LikedPlaylistProvider, catalogue::LikedPlaylistBloc>;
        auto held = std::make_shared<Held>();
        held->provider = c->get<catalogue::LikedPlaylistProvider>();
        // Besides the provider, the bloc takes the process-wide scheduler by reference; that one
        // is a shared instance and needs no place in `held`.
        held->bloc = std::make_shared<catalogue::LikedPlaylistBloc>(*held->provider,
                                                                    utils::QtScheduler::instance());
        return std::shared_ptr<catalogue::LikedPlaylistBloc>(held, held->bloc.get());
    });
}

std::shared_ptr<catalogue::LikedPlaylistBloc> LikedPlaylistDi::bloc(ServiceContainer &container) {
    return container.get<catalogue::LikedPlaylistBloc>();
}

} // namespace lirva::app::core::rating
