#pragma once

#include "app/apple/rating/rating_models.h"
#include "app/services/network/https/apis/rate_limiter.h"
#include "app/services/network/https/base_https_service.h"
#include "utils/rating_type.h"

#include <optional>
#include <vector>

namespace lirva::app::services::network {

// The user's personal song ratings at the music service (like, dislike,
// none): write, delete and read in batches. Every call, reads and writes
// alike, goes through one rate limiter: at most two calls start in any second
// and later callers wait their turn. Requests carry the developer and the user
// token, are retried at most twice and are never cached.
class RatingAppleHttpsService final : public BaseHttpsService {
public:
    static constexpr int kRatePermits = 2;
    static constexpr qint64 kRatePeriodMs = 1000;

    // The limiter runs on the client's scheduler.
    RatingAppleHttpsService(std::shared_ptr<const ApiResolverService> apiResolver,
                            std::unique_ptr<HttpClient> client, QString tag, utils::Logger &logger);

    // The first rating of the answer; none without one.
    [[nodiscard]] QCoro::Task<std::optional<apple::RatingData>>
    addPersonalSongRating(QString id, utils::RatingType rating);
    [[nodiscard]] QCoro::Task<void> deletePersonalSongRating(QString id);
    // `ids` comma-joined by the caller; an empty list when the answer has no
    // data.
    [[nodiscard]] QCoro::Task<std::vector<apple::RatingData>> getMultipleSongRating(QString ids);

    [[nodiscard]] const RateLimiter &rateLimiter() const { return m_rateLimiter; }
    [[nodiscard]] Api api() const;

    // The value a rating type is written as: like 1, dislike -1, a rating
    // being loaded 100, anything else 0.
    [[nodiscard]] static qint64 ratingValue(utils::RatingType rating);

private:
    RateLimiter m_rateLimiter;
};

} // namespace lirva::app::services::network
