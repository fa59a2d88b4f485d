#pragma once

#include "app/apple/rating/rating_song.h"

#include <functional>
#include <memory>

namespace lirva::app::services::common::lirva {
class LirvaService;
}

namespace lirva::app::core::backend_adapters {

// Personal song ratings reach the product backend through the legacy facade.
// Accepted only when the backend answered, so the rating queue keeps rows
// that did not arrive and sends them again.
class LirvaSongRatingBackend final : public apple::SongRatingBackend {
public:
    explicit LirvaSongRatingBackend(
        std::function<std::shared_ptr<services::common::lirva::LirvaService>()> service)
        : m_service(std::move(service)) {}

    [[nodiscard]] QCoro::Task<bool> addRatingSongs(apple::RatingResponseDto body) override;

private:
    std::function<std::shared_ptr<services::common::lirva::LirvaService>()> m_service;
};

} // namespace lirva::app::core::backend_adapters
