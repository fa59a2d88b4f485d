/*
 * Holds the description of a shared playlist together with the codes of its songs; only the song
 * list is never absent.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/user_playlist_type.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One playlist a related person shares.
struct FriendPlaylistDto {
    std::optional<QString> shareId;
    std::optional<UserPlaylistType> type;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    // Missing, null and [] all read as an empty list, which toJson writes as []. Elements that are
    // not texts are dropped and reported.
    QStringList songIsrcs;
    // Written back as ISO text even when it was read from a number.
    std::optional<Timestamp> createdAt;

    LIRVA_API_MODEL(FriendPlaylistDto);
    static constexpr auto fields() {
        return std::tuple{field("shareId", &FriendPlaylistDto::shareId),
                          field("type", &FriendPlaylistDto::type),
                          field("name", &FriendPlaylistDto::name),
                          field("description", &FriendPlaylistDto::description),
                          field("imageUrl", &FriendPlaylistDto::imageUrl),
                          field("songIsrcs", &FriendPlaylistDto::songIsrcs),
                          field("createdAt", &FriendPlaylistDto::createdAt)};
    }
};

} // namespace lirva::api::models
