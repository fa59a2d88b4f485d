#pragma once

#include "app/apple/rating/artist_rating.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace lirva::app::catalogue {

// The backend's answer to a rating sync: the user's complete list of artist
// ratings and the operation ids it has taken in.
struct ArtistRatingSyncResponse {
    std::vector<apple::ArtistRating> ratings;
    QSet<QString> acknowledgedOperationIds;

    // Throws ArtistRatingFormatError: "Invalid artist rating sync response"
    // for a wrong shape, "Invalid artist rating snapshot" for a rating without
    // a usable id or with a value other than 1 or -1.
    [[nodiscard]] static ArtistRatingSyncResponse fromJson(const nlohmann::ordered_json &map,
                                                           const QString &fallbackStoreFront);
};

// The body of "artist/rating/sync/v2": the changes oldest first and the
// legacy ratings in list order.
[[nodiscard]] nlohmann::ordered_json
artistRatingSyncBody(const std::vector<apple::ArtistRatingChange> &operations,
                     const std::vector<apple::ArtistRating> &legacyRatings,
                     const QString &fallbackStoreFront);

// Where artist ratings are synced: the product backend.
class ArtistRatingBackend {
public:
    virtual ~ArtistRatingBackend() = default;
    // The parsed answer, or none when the request failed or the answer was
    // rejected (the implementation logs why).
    [[nodiscard]] virtual QCoro::Task<std::optional<ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> operations,
                           std::vector<apple::ArtistRating> legacyRatings) = 0;
};

} // namespace lirva::app::catalogue
