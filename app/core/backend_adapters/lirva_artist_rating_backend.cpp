/*
 * Forwards a sync of artist ratings to the facade, or answers none at once when the callable is
 * empty or gives no facade.
 */
#include "app/core/backend_adapters/lirva_artist_rating_backend.h"

#include "app/services/common/lirva/lirva_service.h"

namespace lirva::app::core::backend_adapters {

QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
LirvaArtistRatingBackend::syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> operations,
                                                 std::vector<apple::ArtistRating> legacyRatings) {
    // The local shared pointer keeps the facade alive while the request is suspended.
    const std::shared_ptr<services::common::lirva::LirvaService> service =
        m_service ? m_service() : nullptr;
    if (!service) {
        co_return std::nullopt;
    }
    auto answer =
        co_await service->syncArtistRatingsAsync(std::move(operations), std::move(legacyRatings));
    co_return answer;
}

} // namespace lirva::app::core::backend_adapters
