/*
 * Bundles a list of rating entries with an optional sync time.
 */
#pragma once

#include "api/models/add_rating_artist_user_dto.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A batch of artist ratings.
struct UpdateRatingArtist {
    std::vector<AddRatingArtistUserDto> data;
    // Check for presence: a default-constructed Timestamp is the epoch in UTC, not a marker for a
    // missing time.
    std::optional<Timestamp> lastSyncAt;

    LIRVA_API_MODEL(UpdateRatingArtist);
    static constexpr auto fields() {
        return std::tuple{field("data", &UpdateRatingArtist::data),
                          field("lastSyncAt", &UpdateRatingArtist::lastSyncAt)};
    }
};

} // namespace lirva::api::models
