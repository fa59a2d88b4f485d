/*
 * Reads the backend's JSON answer to a rating sync into typed values and builds the JSON body of
 * the request. Reading is all or nothing: the outer shape is checked before a rating is converted,
 * and one bad entry throws, so the caller gets no partial snapshot. ArtistRepository::applySync
 * depends on this, because it replaces the stored ratings with the answer.
 */
#include "app/catalogue/artist_rating_sync.h"

#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {

using Json = nlohmann::ordered_json;

ArtistRatingSyncResponse ArtistRatingSyncResponse::fromJson(const Json &map,
                                                            const QString &fallbackStoreFront) {
    const auto shape = []() {
        return apple::ArtistRatingFormatError("Invalid artist rating sync response");
    };
    if (!map.is_object()) {
        throw shape();
    }
    const auto ratings = map.find("ratings");
    const auto acknowledged = map.find("acknowledgedOperationIds");
    if (ratings == map.end() || !ratings->is_array() || acknowledged == map.end() ||
        !acknowledged->is_array()) {
        throw shape();
    }
    for (const Json &entry : *ratings) {
        if (!entry.is_object()) {
            throw shape();
        }
    }
    for (const Json &entry : *acknowledged) {
        if (!entry.is_string()) {
            throw shape();
        }
    }
    ArtistRatingSyncResponse response;
    for (const Json &entry : *ratings) {
        apple::ArtistRating rating = apple::ArtistRating::fromJson(entry, fallbackStoreFront);
        // The text "null" counts as no id, like an empty one. A missing value differs from both 1
        // and -1, so it is rejected too, as is 0.
        if (rating.id.isEmpty() || rating.id == QStringLiteral("null") ||
            (rating.rating != 1 && rating.rating != -1)) {
            throw apple::ArtistRatingFormatError("Invalid artist rating snapshot");
        }
        response.ratings.push_back(std::move(rating));
    }
    for (const Json &entry : *acknowledged) {
        response.acknowledgedOperationIds.insert(QString::fromStdString(entry.get<std::string>()));
    }
    return response;
}

Json artistRatingSyncBody(const std::vector<apple::ArtistRatingChange> &operations,
                          const std::vector<apple::ArtistRating> &legacyRatings,
                          const QString &fallbackStoreFront) {
    Json sentOperations = Json::array();
    for (const apple::ArtistRatingChange &change : operations) {
        sentOperations.push_back(change.toJson());
    }
    Json sentLegacy = Json::array();
    for (const apple::ArtistRating &rating : legacyRatings) {
        sentLegacy.push_back(rating.toState(fallbackStoreFront));
    }
    // Both keys are present even with nothing to send: two empty lists give {"operations": [],
    // "legacyRatings": []}.
    return Json{{"operations", sentOperations}, {"legacyRatings", sentLegacy}};
}

} // namespace lirva::app::catalogue
