/*
 * Models one recent-album row, with eight optional members tied to key texts by a table fixed at
 * compile time.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One backend row of a recently played album.
struct RecentAlbumUser {
    std::optional<QString> id;
    // Sets this row apart from RecentPlaylistUser and RecentSongUser; the other seven members
    // match theirs in name and type.
    std::optional<QString> albumId;
    std::optional<QString> storeFront;
    std::optional<qint64> count;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    std::optional<Rating> rating;
    std::optional<Timestamp> updated;

    LIRVA_API_MODEL(RecentAlbumUser);
    static constexpr auto fields() {
        // The key texts are written out by hand, so renaming a member leaves its key as it was.
        return std::tuple{field("id", &RecentAlbumUser::id),
                          field("albumId", &RecentAlbumUser::albumId),
                          field("storeFront", &RecentAlbumUser::storeFront),
                          field("count", &RecentAlbumUser::count),
                          field("userId", &RecentAlbumUser::userId),
                          field("deviceId", &RecentAlbumUser::deviceId),
                          field("rating", &RecentAlbumUser::rating),
                          field("updated", &RecentAlbumUser::updated)};
    }
};

} // namespace lirva::api::models
