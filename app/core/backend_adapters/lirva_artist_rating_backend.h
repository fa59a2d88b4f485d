#pragma once

#include "app/catalogue/artist_rating_sync.h"

#include <functional>
#include <memory>

namespace lirva::app::services::common::lirva {
class LirvaService;
}

namespace lirva::app::core::backend_adapters {

// Artist ratings reach the product backend through the legacy facade. No
// answer (no facade, a failed request, a rejected answer) is none, so the
// artist provider keeps its unacknowledged changes and sends them again.
class LirvaArtistRatingBackend final : public catalogue::ArtistRatingBackend {
public:
    explicit LirvaArtistRatingBackend(
        std::function<std::shared_ptr<services::common::lirva::LirvaService>()> service)
        : m_service(std::move(service)) {}

    [[nodiscard]] QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> operations,
                           std::vector<apple::ArtistRating> legacyRatings) override;

private:
    std::function<std::shared_ptr<services::common::lirva::LirvaService>()> m_service;
};

} // namespace lirva::app::core::backend_adapters
