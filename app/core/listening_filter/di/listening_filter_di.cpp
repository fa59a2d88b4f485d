/*
 * Wires the genre and year filters into the container as two parallel chains. In each, a
 * repository and then a loaded store are asynchronous singletons that name what they wait for, and
 * playback gets the store under an interface type. The blocs come later as lazy singletons over
 * those stores, so the service-base scope must be complete before a bloc is first requested. The
 * factories keep a plain pointer to the container, which therefore has to outlive them.
 */
#include "app/core/listening_filter/di/listening_filter_di.h"

#include "app/apple/genre/genre.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/components/base_icon_button.h"
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/vibration_service.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>

namespace lirva::app::core::listening_filter {

// The registrations build the domain module's blocs and stores.
using namespace ::lirva::app::playback::listening_filter;

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

// The catalogue service is looked up by type and this name together, so the check and the get in
// filterTopGenres must both pass it.
const QString kFilterCatalogService = QStringLiteral("_catalogAppleHttpsService");

// The folder is taken by value so that the coroutine's frame owns its copy. mkpath also creates
// missing parent folders and accepts one that already exists.
QCoro::Task<std::shared_ptr<cache::GenresDriftManager>> filterMakeGenresCache(QString folder) {
    QDir().mkpath(folder);
    co_return std::make_shared<cache::GenresDriftManager>(folder, utils::QtScheduler::instance());
}

// The loaded store and, while it lives, its place as the app's genre-name
// sink (the sink goes first).
struct FilterHeldGenres {
    // Members are destroyed in reverse order of declaration, so the store must stay declared above
    // the sink that is built over it.
    std::shared_ptr<GenresStore> store;
    std::unique_ptr<filter::GenresNameSink> sink;
};

QCoro::Task<std::shared_ptr<GenresStore>> filterMakeGenresStore(ServiceContainer *c) {
    const std::shared_ptr<GenresRepository> repository = c->get<GenresRepository>();
    auto held = std::make_shared<FilterHeldGenres>();
    held->store = std::make_shared<GenresStore>(*repository);
    // Loading comes before the sink exists, so names cannot reach a half-loaded store through it.
    // If init throws, no sink is made and the store is not handed out.
    co_await held->store->init();
    // From now on every song the app reads teaches the store its genres.
    held->sink = std::make_unique<filter::GenresNameSink>(*held->store);
    // The returned pointer points at the store but shares ownership of the whole holder. Returning
    // held->store itself would let the holder die here, and the sink with it, so the store would
    // stop learning names at once.
    co_return std::shared_ptr<GenresStore>(held, held->store.get());
}

QCoro::Task<std::shared_ptr<YearRangeStore>> filterMakeYearStore(ServiceContainer *c) {
    const std::shared_ptr<YearRangeRepository> repository = c->get<YearRangeRepository>();
    auto store = std::make_shared<YearRangeStore>(*repository);
    co_await store->init();
    co_return store;
}

// A missing service and a missing response both give an empty list, so the caller can't tell them
// from a storefront without genres. An exception from the request passes through to the caller.
QCoro::Task<std::vector<TopGenre>> filterTopGenres(ServiceContainer *c, QString storefront) {
    std::vector<TopGenre> genres;
    if (!c->isRegistered<services::network::CatalogAppleHttpsService>(kFilterCatalogService)) {
        co_return genres;
    }
    const auto service = c->get<services::network::CatalogAppleHttpsService>(kFilterCatalogService);
    const std::optional<apple::GenresResponse> response =
        co_await service->getAllTopGenres(std::move(storefront));
    if (!response) {
        co_return genres;
    }
    for (const apple::Genre &genre : response->data) {
        TopGenre top;
        top.id = genre.id;
        // A genre without attributes is kept with its id and an unset name, so the result has the
        // same length and order as the response.
        if (genre.attributes) {
            top.name = genre.attributes->name;
        }
        genres.push_back(std::move(top));
    }
    co_return genres;
}

} // namespace

void GenresDi::registerServiceBaseScope(ServiceContainer &container,
                                        base::di::Environment environment) {
    Q_UNUSED(environment);
    // The folder is settled once, at registration, and the factory captures the result instead of
    // this object, so the delegate need not live until the cache is opened.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    ServiceContainer *c = &container;
    container.registerSingletonAsync<cache::GenresDriftManager>(
        [folder]() { return filterMakeGenresCache(folder); });
    // The key list at the end makes the container finish the cache before this factory runs;
    // without it the get inside could come too early. The registrations below rely on their lists
    // in the same way.
    container.registerSingletonAsync<GenresRepository>(
        [c]() -> QCoro::Task<std::shared_ptr<GenresRepository>> {
            co_return std::make_shared<GenresRepository>(
                *c->get<cache::GenresDriftManager>(),
                utils::LoggerDi::logger(QString::fromLatin1(GenresBloc::kLoggerName)));
        },
        {ServiceKey::of<cache::GenresDriftManager>()});
    container.registerSingletonAsync<GenresStore>([c]() { return filterMakeGenresStore(c); },
                                                  {ServiceKey::of<GenresRepository>()});
    // Playback asks the same store, through its own view of it.
    container.registerSingletonAsync<playback::SongGenreFilter>(
        [c]() -> QCoro::Task<std::shared_ptr<playback::SongGenreFilter>> {
            // The conversion to the interface type shares ownership with the registered store, so
            // playback sees genre changes without a second copy to keep in step.
            co_return c->get<GenresStore>();
        },
        {ServiceKey::of<GenresStore>()});
}

void GenresDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    // The kit's filter button opens the listening filters.
    components::IconButtonHooks::shared().openFilter = [c](QWidget *from) {
        openFilterPage(*c, from);
    };
}

void GenresDi::registerScreenUserScope(ServiceContainer &container,
                                       base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<GenresBloc>([c]() {
        GenresBlocDeps deps;
        // The bloc receives a plain pointer and does not keep the store alive, so the store's
        // registration must outlast the bloc.
        deps.store = c->get<GenresStore>().get();
        deps.topGenres = [c](QString storefront) {
            return filterTopGenres(c, std::move(storefront));
        };
        // The storefront is looked up on each call, so a later change in the auth store is picked
        // up. With no reader registered the result is a null string.
        deps.storefront = [c]() {
            return c->isRegistered<auth::AuthStoreReader>()
                       ? c->get<auth::AuthStoreReader>()->storeFront()
                       : QString();
        };
        return std::make_shared<GenresBloc>(std::move(deps));
    });
}

std::shared_ptr<GenresStore> GenresDi::store(ServiceContainer &container) {
    return container.get<GenresStore>();
}

std::shared_ptr<GenresBloc> GenresDi::bloc(ServiceContainer &container) {
    return container.get<GenresBloc>();
}

void YearRangeDi::registerServiceBaseScope(ServiceContainer &container,
                                           base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // The settings cache is only awaited here, not registered, so it must be registered elsewhere
    // for this chain to complete.
    container.registerSingletonAsync<YearRangeRepository>(
        [c]() -> QCoro::Task<std::shared_ptr<YearRangeRepository>> {
            co_return std::make_shared<YearRangeRepository>(
                *c->get<cache::SettingsDriftManager>(),
                utils::LoggerDi::logger(QString::fromLatin1(YearRangeBloc::kLoggerName)));
        },
        {ServiceKey::of<cache::SettingsDriftManager>()});
    container.registerSingletonAsync<YearRangeStore>([c]() { return filterMakeYearStore(c); },
                                                     {ServiceKey::of<YearRangeRepository>()});
    container.registerSingletonAsync<playback::SongYearFilter>(
        [c]() -> QCoro::Task<std::shared_ptr<playback::SongYearFilter>> {
            co_return c->get<YearRangeStore>();
        },
        {ServiceKey::of<YearRangeStore>()});
}

// Nothing to do in this scope: the one filter button hook is set by GenresDi and opens the screen
// that serves both filters.
void YearRangeDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
}

void YearRangeDi::registerScreenUserScope(ServiceContainer &container,
                                          base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<YearRangeBloc>([c]() {
        std::function<void()> haptic;
        // The check is made once, when the bloc is built. A vibration service registered after
        // that is not noticed, and the bloc keeps an empty function.
        if (c->isRegistered<services::VibrationService>()) {
            const auto vibration = c->get<services::VibrationService>();
            haptic = [vibration]() { vibration->lightImpact(); };
        }
        return std::make_shared<YearRangeBloc>(*c->get<YearRangeStore>(),
                                               utils::QtScheduler::instance(), std::move(haptic));
    });
}

std::shared_ptr<YearRangeStore> YearRangeDi::store(ServiceContainer &container) {
    return container.get<YearRangeStore>();
}

std::shared_ptr<YearRangeBloc> YearRangeDi::bloc(ServiceContainer &container) {
    return container.get<YearRangeBloc>();
}

} // namespace lirva::app::core::listening_filter
