#pragma once

#include "app/screens/artist/artist_rating_sync.h"

#include <functional>
#include <memory>

namespace lirva::app::services::common::lirva {
class LirvaService;
}

namespace lirva::app::services::common::di {

// Artist ratings reach the product backend through the legacy facade. No
// answer (no facade, a failed request, a rejected answer) is none, so the
// artist provider keeps its unacknowledged changes and sends them again.
class LirvaArtistRatingBackend final : public screens::artist::ArtistRatingBackend {
public:
    explicit LirvaArtistRatingBackend(std::function<std::shared_ptr<lirva::LirvaService>()> service)
        : m_service(std::move(service)) {}

    [[nodiscard]] QCoro::Task<std::optional<screens::artist::ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<screens::artist::ArtistRatingChange> operations,
                           std::vector<screens::artist::ArtistRating> legacyRatings) override;

private:
    std::function<std::shared_ptr<lirva::LirvaService>()> m_service;
};

} // namespace lirva::app::services::common::di
