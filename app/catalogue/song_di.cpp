/*
 * Wires the song feature into the service container: the store, three caches, the repository over
 * them, the provider and the provider's parts. The lazy factories run on first use and pull what
 * they need from the container at that moment, so features registered later can still be found.
 * The role types all lead back to the single provider and so share its state. Building the
 * provider also connects the optional services and starts the resumption of ratings left unsaved.
 */
#include "app/catalogue/song_di.h"

#include "app/apple/rating/rating_song.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"
#include "app/services/cache_base/task_saver.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/rating_apple_https_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_store.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QDir>

namespace lirva::app::catalogue {
namespace {

using base::di::ServiceContainer;

const QString kSongDiCatalogService = QStringLiteral("_catalogAppleHttpsService");
const QString kSongDiRatingService = QStringLiteral("_ratingAppleHttpsService");

// Makes the folder before the manager is constructed with it. `folder` is taken by value so that
// it lives in the coroutine frame.
template <typename Manager>
QCoro::Task<std::shared_ptr<Manager>> songDiMakeCache(QString folder) {
    QDir().mkpath(folder);
    co_return std::make_shared<Manager>(folder, utils::QtScheduler::instance());
}

// The backend's list of listened songs, from whoever registered it (the
// backend facade's feature registers after this one).
QCoro::Task<std::vector<std::optional<QString>>> songDiListenedIsrcs(ServiceContainer *c) {
    // Asked at each call, not once at set-up, so a source registered after the provider was built
    // is still found. Without one the list is empty, which SongKnownSongs::setRecents treats as
    // nothing loaded.
    if (!c->isRegistered<ListenedSongsSource>()) {
        co_return std::vector<std::optional<QString>>{};
    }
    const std::shared_ptr<ListenedSongsSource> source = co_await c->getAsync<ListenedSongsSource>();
    std::vector<std::optional<QString>> isrcs = co_await source->listenedIsrcs();
    co_return isrcs;
}

KnownSongsDeps songDiKnownSongsDeps(ServiceContainer &c) {
    KnownSongsDeps known;
    // A raw pointer is kept, so the settings store has to outlive the provider; with no store
    // registered it stays null and SongKnownSongs skips reading and saving.
    if (c.isRegistered<services::settings::SettingsStore>()) {
        known.settings = c.get<services::settings::SettingsStore>().get();
    }
    // The closure keeps the container's address, so the container must outlive the provider that
    // calls it.
    ServiceContainer *where = &c;
    known.listenedIsrcs = [where]() { return songDiListenedIsrcs(where); };
    return known;
}

std::shared_ptr<SongProvider> songDiBuildProvider(ServiceContainer &c) {
    std::shared_ptr<SongRepository> repository = c.get<SongRepository>();
    std::shared_ptr<auth::AuthStoreReader> authStore = c.get<auth::AuthStoreReader>();
    auto catalog = c.get<services::network::CatalogAppleHttpsService>(kSongDiCatalogService);
    auto ratings = c.get<services::network::RatingAppleHttpsService>(kSongDiRatingService);
    std::shared_ptr<services::cache_base::TaskSaver> taskSaver =
        c.get<services::cache_base::TaskSaver>();
    std::shared_ptr<apple::SongRatingBackend> backend = c.get<apple::SongRatingBackend>();
    // The provider receives the objects, not these shared pointers, which end with this function,
    // so it gains no share in their ownership.
    SongProvider::RatingDeps deps{*ratings, *taskSaver, *backend};
    if (c.isRegistered<catalogue::ArtistProvider>()) {
        deps.artists = c.get<catalogue::ArtistProvider>().get();
    }
    if (c.isRegistered<services::settings::SettingsStore>()) {
        std::shared_ptr<services::settings::SettingsStore> settings =
            c.get<services::settings::SettingsStore>();
        // Holds the settings store by shared pointer and reads the setting at each call, so a
        // change made after set-up counts.
        deps.loveToLibrary = [settings]() { return settings->loveToLibrary(); };
    }
    if (c.isRegistered<services::reporting::AnalyticService>()) {
        std::shared_ptr<services::reporting::AnalyticService> analytics =
            c.get<services::reporting::AnalyticService>();
        deps.reportRating = [analytics](utils::RatingType type, const QString &key) {
            switch (type) {
            case utils::RatingType::like:
                analytics->like(key);
                break;
            case utils::RatingType::dislike:
                analytics->disLike(key);
                break;
            case utils::RatingType::unrated:
                analytics->deleteRating(key);
                break;
            case utils::RatingType::loadingState:
                // Not a rating anyone gave.
                break;
            }
        };
    }
    auto provider =
        std::make_shared<SongProvider>(*c.get<SongStore>(), *repository, *authStore, *catalog, deps,
                                       utils::LoggerDi::logger(QStringLiteral("flowSong")));
    provider->setKnownSongsDeps(songDiKnownSongsDeps(c));
    // Ratings whose save the last run of the program did not finish.
    utils::spawn(provider->ratings().resumeUnsavedRatingsAsync());
    return provider;
}

} // namespace

void SongDi::registerServiceBaseScope(ServiceContainer &container,
                                      base::di::Environment environment) {
    Q_UNUSED(environment);
    // Worked out once here and copied into the cache factories, which therefore don't need this
    // SongDi to stay alive.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    container.registerLazySingleton<SongStore>([]() { return std::make_shared<SongStore>(); });
    container.registerSingletonAsync<cache::SongDriftManager>(
        [folder]() { return songDiMakeCache<cache::SongDriftManager>(folder); });
    container.registerSingletonAsync<cache::SongIdDriftManager>(
        [folder]() { return songDiMakeCache<cache::SongIdDriftManager>(folder); });
    container.registerSingletonAsync<cache::SongIsrcDriftManager>(
        [folder]() { return songDiMakeCache<cache::SongIsrcDriftManager>(folder); });
    // The lazy factories run after this function has returned, so they capture the container's
    // address; it must stay valid as long as they can be called.
    ServiceContainer *c = &container;
    container.registerLazySingleton<SongRepository>([c]() {
        // Plain get, not getAsync, is used for the three caches registered asynchronously above,
        // so they have to be ready before the repository is first asked for.
        return std::make_shared<SongRepository>(
            *c->get<auth::AuthStoreReader>(), utils::LoggerDi::logger(QStringLiteral("flowSong")),
            *c->get<cache::SongDriftManager>(), *c->get<cache::SongIdDriftManager>(),
            *c->get<cache::SongIsrcDriftManager>(), utils::QtScheduler::instance());
    });
    container.registerLazySingleton<SongProvider>([c]() { return songDiBuildProvider(*c); });
    // Each role of the provider under its own type, for callers that need
    // only that one; all of them are the one provider's parts.
    container.registerLazySingleton<SongLookup>([c]() {
        const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
        // The aliasing constructor: the pointer leads to the part but counts as an owner of the
        // provider, so a caller holding only the lookup keeps the whole provider alive and the
        // part is never deleted by itself.
        return std::shared_ptr<SongLookup>(provider, &provider->lookup());
    });
    container.registerLazySingleton<SongRatings>([c]() {
        const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
        return std::shared_ptr<SongRatings>(provider, &provider->ratings());
    });
    container.registerLazySingleton<SongLibrary>([c]() {
        const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
        return std::shared_ptr<SongLibrary>(provider, &provider->library());
    });
    // The rating queue finds its sender under the interface.
    container.registerLazySingleton<services::cache_base::RatingSender>(
        [c]() { return c->get<SongProvider>(); });
}

void SongDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
}

void SongDi::registerScreenUserScope(ServiceContainer &container,
                                     base::di::Environment environment) {
    Q_UNUSED(container);
    Q_UNUSED(environment);
}

std::shared_ptr<SongRepository> SongDi::repository(ServiceContainer &container) {
    return container.get<SongRepository>();
}

std::shared_ptr<SongProvider> SongDi::provider(ServiceContainer &container) {
    return container.get<SongProvider>();
}

// Hands the cache out as its base type. This is a plain get again, so it must be called once the
// cache is ready.
std::shared_ptr<cache::DriftManager> SongDi::songCacheManager(ServiceContainer &container) {
    return container.get<cache::SongDriftManager>();
}

std::shared_ptr<cache::DriftManager> SongDi::songIdCacheManager(ServiceContainer &container) {
    return container.get<cache::SongIdDriftManager>();
}

std::shared_ptr<cache::DriftManager> SongDi::songIsrcCacheManager(ServiceContainer &container) {
    return container.get<cache::SongIsrcDriftManager>();
}

} // namespace lirva::app::catalogue
