/*
 * Carries a song code, a store front text and a time between JSON and C++.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One song a related person liked.
struct FriendLikedSongDto {
    std::optional<QString> isrc;
    std::optional<QString> storeFront;
    // Accepts integer epoch milliseconds or an ISO text; an out-of-range number throws although
    // the field is optional.
    std::optional<Timestamp> updatedAt;

    LIRVA_API_MODEL(FriendLikedSongDto);
    static constexpr auto fields() {
        return std::tuple{field("isrc", &FriendLikedSongDto::isrc),
                          field("storeFront", &FriendLikedSongDto::storeFront),
                          field("updatedAt", &FriendLikedSongDto::updatedAt)};
    }
};

} // namespace lirva::api::models
