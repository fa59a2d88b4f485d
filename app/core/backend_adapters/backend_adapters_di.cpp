#include "app/core/backend_adapters/backend_adapters_di.h"

#include "app/base/di/service_container.h"
#include "app/core/backend_adapters/lirva_artist_rating_backend.h"
#include "app/core/backend_adapters/lirva_share_link_source.h"
#include "app/core/backend_adapters/lirva_song_rating_backend.h"
#include "app/services/common/lirva/lirva_service.h"

namespace lirva::app::core::backend_adapters {

void BackendAdaptersDi::registerServiceBaseScope(base::di::ServiceContainer &container,
                                                 base::di::Environment /*environment*/) {
    using services::common::lirva::LirvaService;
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
}

} // namespace lirva::app::core::backend_adapters
