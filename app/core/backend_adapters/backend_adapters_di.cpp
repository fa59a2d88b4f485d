/*
 * Binds four interfaces of the catalogue, the kit and the share page to adapters, as lazy
 * singletons of the service container. An adapter is given callables instead of services, so a
 * service is looked up at the moment of use and need not be there when the adapter is registered.
 * The three facade adapters share one pattern, a callable that fetches `LirvaService`, while the
 * page source gets a bundle of such callables.
 */
#include "app/core/backend_adapters/backend_adapters_di.h"

#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/song_provider.h"
#include "app/core/backend_adapters/lirva_artist_rating_backend.h"
#include "app/core/backend_adapters/lirva_share_link_source.h"
#include "app/core/backend_adapters/lirva_share_links_page_source.h"
#include "app/core/backend_adapters/lirva_song_rating_backend.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_di.h"
#include "utils/logger_di.h"

namespace lirva::app::core::backend_adapters {

namespace {

// The services are looked up at each call: the page source is made before
// the user's services may be registered.
LirvaShareLinksPageSourceDeps shareLinksPageSourceDeps(base::di::ServiceContainer *c) {
    LirvaShareLinksPageSourceDeps deps;
    deps.hasAccounts = [c]() { return c->isRegistered<auth::lirva::AuthLirvaProvider>(); };
    deps.accounts = [c]() { return auth::lirva::AuthLirvaDi::provider(*c); };
    deps.songs = [c]() -> std::shared_ptr<catalogue::SongProvider> {
        return c->isRegistered<catalogue::SongProvider>() ? c->get<catalogue::SongProvider>()
                                                          : nullptr;
    };
    // The return type is written out because the two returns differ in type, `nullptr` and a
    // shared pointer, which a lambda cannot deduce. A null from here becomes an error in the page
    // source's `publicShare`.
    deps.sharedPlayback = [c]() -> std::shared_ptr<shared_playback::SharedPlaybackBackend> {
        if (!c->isRegistered<shared_playback::SharedPlaybackCoordinator>()) {
            return nullptr;
        }
        return shared_playback::SharedPlaybackDi::coordinator(*c)->api();
    };
    // Resolved when the bundle is made, unlike the callables above.
    deps.logger = &utils::LoggerDi::logger(QStringLiteral("ShareLinksPage"));
    return deps;
}

} // namespace

void BackendAdaptersDi::registerServiceBaseScope(base::di::ServiceContainer &container,
                                                 base::di::Environment /*environment*/) {
    using services::common::lirva::LirvaService;
    // The lambdas copy this pointer, so the container must stay at its address for as long as the
    // adapters made from it are used.
    base::di::ServiceContainer *c = &container;
    // Lazy: the facade is asked for only when a rating or a share is sent,
    // long after the common services have registered it.
    container.registerLazySingleton<apple::SongRatingBackend>([c]() {
        return std::make_shared<LirvaSongRatingBackend>([c]() { return c->get<LirvaService>(); });
    });
    container.registerLazySingleton<components::ShareLinkSource>([c]() {
        return std::make_shared<LirvaShareLinkSource>([c]() { return c->get<LirvaService>(); });
    });
    container.registerLazySingleton<catalogue::ArtistRatingBackend>([c]() {
        return std::make_shared<LirvaArtistRatingBackend>([c]() { return c->get<LirvaService>(); });
    });
    container.registerLazySingleton<app::share_link::ShareLinksPageSource>(
        [c]() { return std::make_shared<LirvaShareLinksPageSource>(shareLinksPageSourceDeps(c)); });
}

} // namespace lirva::app::core::backend_adapters
