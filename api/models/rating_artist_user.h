/*
 * Models one artist rating row with optional members and a static table that binds key texts to
 * them.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One backend row of a user's artist rating.
struct RatingArtistUser {
    std::optional<QString> id;
    std::optional<QString> appleId;
    std::optional<QString> storeFront;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    // Two forms of "no rating" exist, an empty optional and one holding Rating::None, and they do
    // not compare equal.
    std::optional<Rating> rating;
    std::optional<Timestamp> updated;

    LIRVA_API_MODEL(RatingArtistUser);
    // Built from member pointers, so the table can be read without an instance of the row.
    static constexpr auto fields() {
        return std::tuple{field("id", &RatingArtistUser::id),
                          field("appleId", &RatingArtistUser::appleId),
                          field("storeFront", &RatingArtistUser::storeFront),
                          field("userId", &RatingArtistUser::userId),
                          field("deviceId", &RatingArtistUser::deviceId),
                          field("rating", &RatingArtistUser::rating),
                          field("updated", &RatingArtistUser::updated)};
    }
};

} // namespace lirva::api::models
