/*
 * Registers catalogue search as lazy singletons: the provider in the service-base scope, then a
 * bloc for each of four kinds and one that gathers them in the screen-user scope. Nothing is built
 * until it is asked for. Asking for the gathering bloc builds the kind blocs, and these build the
 * provider. Because the kind blocs share one type, a name made from the kind tells them apart in
 * the container.
 */
#include "app/core/search/search_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_config.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/search_provider.h"
#include "app/catalogue/song_provider.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"

namespace lirva::app::core::search {
namespace {

using base::di::ServiceContainer;
using catalogue::SearchType;

const QString kSearchDiCatalogService = QStringLiteral("_catalogAppleHttpsService");

// Registration and lookup both have to take the name from here, or the lookup would not find the
// kind's bloc.
QString searchDiKindName(SearchType type) {
    return QStringLiteral("search_") + catalogue::searchTypeName(type);
}

} // namespace

// Without a registered config the host is the one an empty config reports, so callers need no
// check of their own.
QString musicWebHost(const ServiceContainer &container) {
    return container.isRegistered<base::config::AppConfig>()
               ? container.get<base::config::AppConfig>()->musicWebHost()
               : base::config::AppConfig::empty().musicWebHost();
}

void SearchDi::registerServiceBaseScope(ServiceContainer &container,
                                        base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::SearchProvider>([c]() {
        // The catalogue service is fetched without a check, so it must be registered under this
        // name before the first search.
        return std::make_shared<catalogue::SearchProvider>(
            *c->get<services::network::CatalogAppleHttpsService>(kSearchDiCatalogService));
    });
}

void SearchDi::registerScreenBaseScope(ServiceContainer &container) {
    registerSearchPage(container);
}

void SearchDi::registerScreenUserScope(ServiceContainer &container,
                                       base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    for (const SearchType type :
         {SearchType::albums, SearchType::artists, SearchType::playlists, SearchType::songs}) {
        // The kind is captured by value: the factory runs long after the loop variable is gone.
        container.registerLazySingleton<catalogue::TypeSearchBloc>(
            [c, type]() {
                const std::shared_ptr<auth::AuthStoreReader> auth = c->get<auth::AuthStoreReader>();
                catalogue::TypeSearchBloc::Deps deps;
                deps.type = type;
                // The bloc gets a raw pointer, so the container's provider has to outlive it.
                deps.provider = c->get<catalogue::SearchProvider>().get();
                // The storefront is read at each call, so a change reaches an existing bloc.
                deps.storeFront = [auth]() { return auth->storeFront(); };
                // Only the songs bloc can get ratings; without a song provider it has none either.
                if (type == SearchType::songs && c->isRegistered<catalogue::SongProvider>()) {
                    std::shared_ptr<catalogue::SongProvider> songs =
                        c->get<catalogue::SongProvider>();
                    deps.ratings = [songs](std::vector<apple::SongPtr> found) {
                        return songs->ratings().getSongsWithRatingAsync(std::move(found), false);
                    };
                }
                return std::make_shared<catalogue::TypeSearchBloc>(std::move(deps));
            },
            searchDiKindName(type));
    }
    container.registerLazySingleton<catalogue::SearchBloc>([c]() {
        // Each bloc goes into the slot of its enum value, so the loop's order does not decide its
        // place. A kind left out of the loop would leave a null slot.
        std::array<std::shared_ptr<catalogue::TypeSearchBloc>, catalogue::kSearchTypeCount> blocs;
        for (const SearchType type :
             {SearchType::artists, SearchType::albums, SearchType::songs, SearchType::playlists}) {
            blocs[static_cast<std::size_t>(type)] =
                c->get<catalogue::TypeSearchBloc>(searchDiKindName(type));
        }
        return std::make_shared<catalogue::SearchBloc>(std::move(blocs));
    });
}

std::shared_ptr<catalogue::SearchProvider> SearchDi::provider(ServiceContainer &container) {
    return container.get<catalogue::SearchProvider>();
}

std::shared_ptr<catalogue::SearchBloc> SearchDi::bloc(ServiceContainer &container) {
    return container.get<catalogue::SearchBloc>();
}

} // namespace lirva::app::core::search
