/*
 * Wires the recommendation, feed and notification screens: providers in the service-base scope,
 * pages in the screen-base scope and blocs in the screen-user scope. The closures given to
 * providers and blocs capture the container's address and ask for services when they run, so the
 * container must outlive them. Data flows from the network service, the catalogue or the backend
 * facade through these closures into a provider or straight into a bloc. There is one
 * recommendation bloc for a registration, since its provider and bloc are lazy singletons, while
 * feed and notification blocs are made anew at each request.
 */
#include "app/core/discovery/discovery_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/api.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_repository.h"
#include "app/discovery/feed_bloc.h"
#include "app/discovery/notifications_bloc.h"
#include "app/discovery/recommendation_bloc.h"
#include "app/l10n/custom_localization.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "app/services/translate_service.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::discovery {
namespace {

using base::di::ServiceContainer;

// The name the library service is registered under; the check and the look-up below must both use
// it, as the container tells registrations apart by name.
const QString kDiscoveryLibraryService = QStringLiteral("_libraryAppleHttpsService");

// "me/recommendations" of the music service with the user's token; in the
// emulator and test environments in British English, elsewhere in the
// interface language.
QCoro::Task<std::optional<utils::Json>> discoveryFetchRecommendations(ServiceContainer *c,
                                                                      bool english) {
    using services::network::ApisRequest;
    using services::network::ApisRequestDef;
    using services::network::LibraryAppleHttpsService;
    // No library service means no answer, the same result as a failed request, so the caller
    // handles one case.
    if (!c->isRegistered<LibraryAppleHttpsService>(kDiscoveryLibraryService)) {
        co_return std::nullopt;
    }
    const std::shared_ptr<LibraryAppleHttpsService> service =
        c->get<LibraryAppleHttpsService>(kDiscoveryLibraryService);
    ApisRequestDef<std::optional<utils::Json>> def;
    def.className = QStringLiteral("GetRecommendationAppleRequest");
    // Stays empty when neither branch below applies; the request then carries no `l` parameter.
    std::optional<base::config::QueryParameters> query;
    if (english) {
        query = base::config::QueryParameters{{QStringLiteral("l"), "en-GB"}};
    } else if (c->isRegistered<services::TranslateService>()) {
        // The groups' titles in the interface language; the service answers
        // in the storefront's own language when it has no titles in that one.
        const QString language =
            c->get<services::TranslateService>()->locale().toQLocale().bcp47Name();
        // A BCP 47 tag such as `en-GB`, with a hyphen, which is the form the fixed British English
        // value has too.
        query = base::config::QueryParameters{{QStringLiteral("l"), language.toStdString()}};
    }
    def.uri = base::config::Api(QStringLiteral("me"), service->api().base())
                  .getUrl(base::config::EndPoint::withoutParams(QStringLiteral("recommendations")),
                          query);
    def.method = services::network::HttpsMethod::get;
    def.authorized = true;
    def.refresh = true;
    // The answer is passed on as it came; reading the groups out of the JSON is left to the
    // provider.
    def.transform = [](const utils::Json &map) { return std::optional<utils::Json>(map); };
    // `def` is moved from here and must not be read afterwards. The request is shared and
    // constant.
    std::shared_ptr<const services::network::HttpsRequest<std::optional<utils::Json>>> request =
        std::make_shared<const ApisRequest<std::optional<utils::Json>>>(std::move(def));
    try {
        // The await has to stand inside the `try`: a failure is thrown where the task is awaited,
        // so returning the task unawaited would carry it past the handler.
        co_return co_await service->invokeSingleResponse<std::optional<utils::Json>>(request);
    } catch (const std::exception &) {
        // The request road has logged and reported the failure: no answer.
        co_return std::nullopt;
    }
}

// Builds a new provider at each call, for the shared singleton as well as for each feed bloc. The
// closures hold only the container's address, so a service registered after this call is still
// found.
std::shared_ptr<app::discovery::FeedProvider> discoveryFeedProvider(ServiceContainer *c) {
    app::discovery::FeedProviderDeps deps;
    deps.ratingsLoaded = [c]() -> QCoro::Task<void> {
        // Without a repository there is nothing to load, and the task ends at once.
        if (c->isRegistered<catalogue::ArtistRepository>()) {
            const std::shared_ptr<catalogue::ArtistRepository> repository =
                c->get<catalogue::ArtistRepository>();
            // `repository` is a local of the coroutine, so it stays alive during the wait, and `c`
            // is not read after it.
            auto load = repository->load();
            co_await std::move(load);
        }
    };
    deps.likedArtistIds = [c]() {
        QStringList ids;
        if (c->isRegistered<catalogue::ArtistProvider>()) {
            for (const apple::ArtistRating &rating :
                 c->get<catalogue::ArtistProvider>()->getRatingAll(1)) {
                // Keeps the provider's order and drops repeats: the ids a, b, a become a, b.
                if (!ids.contains(rating.id)) {
                    ids.push_back(rating.id);
                }
            }
        }
        return ids;
    };
    // Not guarded by a registration check, unlike `likedArtistIds`: the artist provider has to be
    // registered by the time artists are asked for.
    deps.artists = [c](QStringList ids, QString storeFront, bool useCache) {
        return c->get<catalogue::ArtistProvider>()->getArtistsByIdAsync(
            std::move(ids), std::move(storeFront), useCache);
    };
    deps.albums = [c](QStringList ids, QString storeFront,
                      bool useCache) -> QCoro::Task<std::vector<apple::Album>> {
        std::vector<apple::Album> albums;
        // An empty list is answered here, so neither the album provider is looked up nor a request
        // sent.
        if (ids.isEmpty()) {
            co_return albums;
        }
        const std::shared_ptr<catalogue::AlbumProvider> provider =
            c->get<catalogue::AlbumProvider>();
        auto load = provider->getAlbumsByIdAsync(std::move(ids), std::move(storeFront), useCache);
        albums = co_await std::move(load);
        co_return albums;
    };
    // Both store front callables need a registered `AuthStoreReader`. They are asked at each call,
    // so a store front changed in between is seen.
    deps.storeFront = [c]() { return c->get<auth::AuthStoreReader>()->storeFront(); };
    deps.selectedStoreFront = [c]() {
        return c->get<auth::AuthStoreReader>()->selectedStoreFrontId();
    };
    // A function and not a value, so each call gives the present local time and not the time the
    // provider was made.
    deps.now = []() { return QDateTime::currentDateTime(); };
    deps.logger = &utils::LoggerDi::logger(QStringLiteral("FeedBloc"));
    return std::make_shared<app::discovery::FeedProvider>(std::move(deps));
}

} // namespace

void registerRecommendationPage(ServiceContainer &container);
void registerFeedPage(ServiceContainer &container);
void registerNotificationsPage(ServiceContainer &container);

void RecommendationDi::registerServiceBaseScope(ServiceContainer &container,
                                                base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<app::discovery::RecommendationProvider>([c]() {
        // Read once, when the provider is first asked for. `english` is then copied into `fetch`,
        // so this provider keeps its choice for its whole life.
        const base::di::Environment configured = base::config::AppSettingsDi::environment(*c);
        const bool english = configured == base::di::Environment::emulator ||
                             configured == base::di::Environment::test;
        app::discovery::RecommendationProviderDeps deps;
        deps.fetch = [c, english]() { return discoveryFetchRecommendations(c, english); };
        // Without a store reader the store front is an empty string and not an error.
        deps.storeFront = [c]() {
            return c->isRegistered<auth::AuthStoreReader>()
                       ? c->get<auth::AuthStoreReader>()->selectedStoreFrontId()
                       : QString();
        };
        // The localization object is made at each call, so no text is kept from an earlier one.
        deps.texts = []() -> std::optional<app::discovery::RecommendationTexts> {
            const l10n::CustomLocalization texts;
            return app::discovery::RecommendationTexts{texts.recommendationAll(), texts.forYou()};
        };
        // Only the start of the answer is logged: of a dump of 5000 characters the first 2000 are
        // kept, and a shorter one is kept whole.
        deps.reportNotFound = [](const utils::Json &answer) {
            utils::LoggerDi::logger(QStringLiteral("flowRecommendation"))
                .w(QStringLiteral("Recommendations_not_found: ") +
                       QString::fromStdString(answer.dump()).left(2000),
                   QStringLiteral("RecommendationProvider"));
        };
        return std::make_shared<app::discovery::RecommendationProvider>(std::move(deps));
    });
}

void RecommendationDi::registerScreenBaseScope(ServiceContainer &container) {
    registerRecommendationPage(container);
}

void RecommendationDi::registerScreenUserScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // A lazy singleton, so the language connection below is made once for each bloc and not at
    // each look-up.
    container.registerLazySingleton<app::discovery::RecommendationBloc>([c]() {
        auto bloc = std::make_shared<app::discovery::RecommendationBloc>(
            c->get<app::discovery::RecommendationProvider>());
        // The groups' titles come in the interface language: a new language
        // asks for them again, else the page keeps showing the old one's.
        if (c->isRegistered<services::TranslateService>()) {
            const std::shared_ptr<services::TranslateService> translate =
                c->get<services::TranslateService>();
            // A strong pointer in the connection would keep the bloc alive for as long as the
            // translate service lives.
            const std::weak_ptr<app::discovery::RecommendationBloc> weak = bloc;
            // The service is both sender and context, so the connection ends with the service and
            // not with the bloc. Once the bloc is gone, `lock` gives null and the signal does
            // nothing.
            QObject::connect(
                translate.get(), &services::TranslateService::localeChanged, translate.get(),
                [weak]() {
                    const auto shown = weak.lock();
                    // A bloc whose state holds no data is left alone, as it shows no titles to
                    // replace.
                    if (shown && shown->state().data()) {
                        shown->add(std::make_shared<app::discovery::LoadRecommendationEvent>());
                    }
                });
        }
        return bloc;
    });
}

std::shared_ptr<app::discovery::RecommendationBloc>
RecommendationDi::bloc(ServiceContainer &container) {
    // Gives the same bloc at each call within one registration, so its users share one state.
    return container.get<app::discovery::RecommendationBloc>();
}

void FeedDi::registerServiceBaseScope(ServiceContainer &container,
                                      base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // This shared provider is separate from those of the feed blocs, which call the same builder
    // themselves.
    container.registerLazySingleton<app::discovery::FeedProvider>(
        [c]() { return discoveryFeedProvider(c); });
}

void FeedDi::registerScreenBaseScope(ServiceContainer &container) {
    registerFeedPage(container);
}

void FeedDi::registerScreenUserScope(ServiceContainer &container,
                                     base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // Every page gets a bloc over a provider of its own.
    container.registerFactory<app::discovery::FeedBloc>([c]() {
        // The scheduler is passed by address from its process-wide instance, so the bloc does not
        // own it.
        return std::make_shared<app::discovery::FeedBloc>(discoveryFeedProvider(c),
                                                          &utils::QtScheduler::instance());
    });
}

std::shared_ptr<app::discovery::FeedBloc> FeedDi::bloc(ServiceContainer &container) {
    // Makes a new bloc at each call, since the registration is a factory; the caller has to keep
    // the pointer it gets.
    return container.get<app::discovery::FeedBloc>();
}

void NotificationsDi::registerServiceBaseScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(container);
    Q_UNUSED(environment);
    // The records come from the backend facade, read anew by each bloc.
    (void)utils::LoggerDi::logger(QStringLiteral("flowNotifications"));
}

void NotificationsDi::registerScreenBaseScope(ServiceContainer &container) {
    registerNotificationsPage(container);
}

void NotificationsDi::registerScreenUserScope(ServiceContainer &container,
                                              base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerFactory<app::discovery::NotificationsBloc>([c]() {
        return std::make_shared<app::discovery::NotificationsBloc>(
            [c]() -> QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>> {
                // The service is a local of the coroutine and so lives through the wait; the
                // facade has to be registered before a bloc loads.
                const std::shared_ptr<services::common::lirva::LirvaService> service =
                    c->get<services::common::lirva::LirvaService>();
                // Nothing is caught here, unlike in the recommendation request: an exception goes
                // on to the bloc that awaits the task.
                co_return co_await service->getNotifications();
            },
            &utils::QtScheduler::instance());
    });
}

std::shared_ptr<app::discovery::NotificationsBloc>
NotificationsDi::bloc(ServiceContainer &container) {
    // A new bloc at each call, as for the feed, so two callers do not share a list.
    return container.get<app::discovery::NotificationsBloc>();
}

} // namespace lirva::app::core::discovery
