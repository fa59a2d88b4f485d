/*
 * Models one rated-song row whose members are all optional, with `fields()` giving the key text of
 * each.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One backend row of a user's rated song.
struct RatingSongUser {
    std::optional<QString> id;
    std::optional<QString> isrc;
    std::optional<QString> storeFront;
    // An empty count means none was given, while 0 is a real value that still makes the optional
    // test true.
    std::optional<qint64> count;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    // Uses the enum, whereas RatingSong carries a number code: a dislike is Rating::DisLike here
    // and -1 there.
    std::optional<Rating> rating;
    std::optional<Timestamp> updated;

    LIRVA_API_MODEL(RatingSongUser);
    static constexpr auto fields() {
        return std::tuple{field("id", &RatingSongUser::id),
                          field("isrc", &RatingSongUser::isrc),
                          field("storeFront", &RatingSongUser::storeFront),
                          field("count", &RatingSongUser::count),
                          field("userId", &RatingSongUser::userId),
                          field("deviceId", &RatingSongUser::deviceId),
                          field("rating", &RatingSongUser::rating),
                          field("updated", &RatingSongUser::updated)};
    }
};

} // namespace lirva::api::models
