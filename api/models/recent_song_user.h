/*
 * Models one recent-song row with optional members and their key texts. RatingSongUser has the
 * same eight members, yet the two are separate types and do not convert into each other.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One backend row of a recently played song.
struct RecentSongUser {
    std::optional<QString> id;
    // Identifies the song by ISRC, where the album and playlist rows have albumId and playlistId.
    std::optional<QString> isrc;
    std::optional<QString> storeFront;
    std::optional<qint64> count;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    // Check that it is set before comparing: an empty rating is not equal to Rating::None.
    std::optional<Rating> rating;
    std::optional<Timestamp> updated;

    LIRVA_API_MODEL(RecentSongUser);
    static constexpr auto fields() {
        return std::tuple{field("id", &RecentSongUser::id),
                          field("isrc", &RecentSongUser::isrc),
                          field("storeFront", &RecentSongUser::storeFront),
                          field("count", &RecentSongUser::count),
                          field("userId", &RecentSongUser::userId),
                          field("deviceId", &RecentSongUser::deviceId),
                          field("rating", &RecentSongUser::rating),
                          field("updated", &RecentSongUser::updated)};
    }
};

} // namespace lirva::api::models
