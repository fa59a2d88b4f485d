/*
 * Models one recent-playlist row in the same shape as the album and song rows, with playlistId as
 * the item's own key.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One backend row of a recently played playlist.
struct RecentPlaylistUser {
    std::optional<QString> id;
    std::optional<QString> playlistId;
    std::optional<QString> storeFront;
    // Optional so that a missing count is not taken for 0; choose a default explicitly when adding
    // counts up.
    std::optional<qint64> count;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    std::optional<Rating> rating;
    std::optional<Timestamp> updated;

    LIRVA_API_MODEL(RecentPlaylistUser);
    static constexpr auto fields() {
        // A change to the members shared with RecentAlbumUser and RecentSongUser has to be
        // repeated in their tables, as no common base holds them.
        return std::tuple{field("id", &RecentPlaylistUser::id),
                          field("playlistId", &RecentPlaylistUser::playlistId),
                          field("storeFront", &RecentPlaylistUser::storeFront),
                          field("count", &RecentPlaylistUser::count),
                          field("userId", &RecentPlaylistUser::userId),
                          field("deviceId", &RecentPlaylistUser::deviceId),
                          field("rating", &RecentPlaylistUser::rating),
                          field("updated", &RecentPlaylistUser::updated)};
    }
};

} // namespace lirva::api::models
