/*
 * Passes the ratings to the facade and returns its verdict; without a facade the answer is false
 * at once.
 */
#include "app/core/backend_adapters/lirva_song_rating_backend.h"

#include "app/services/common/lirva/lirva_service.h"

namespace lirva::app::core::backend_adapters {

QCoro::Task<bool> LirvaSongRatingBackend::addRatingSongs(apple::RatingResponseDto body) {
    // Shared ownership holds the facade until the wait ends.
    const std::shared_ptr<services::common::lirva::LirvaService> service =
        m_service ? m_service() : nullptr;
    if (!service) {
        co_return false;
    }
    const bool accepted = co_await service->addRatingSongs(std::move(body));
    co_return accepted;
}

} // namespace lirva::app::core::backend_adapters
