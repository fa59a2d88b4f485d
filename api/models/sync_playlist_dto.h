/*
 * Groups playlists under a storefront id, with both parts optional, unlike the album and artist
 * batches.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/sync_playlist.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a playlist sync.
struct SyncPlaylistDto {
    std::optional<QString> storeFrontId;
    // An unset list and an empty list are different values; check for presence before iterating.
    std::optional<std::vector<SyncPlaylist>> data;

    LIRVA_API_MODEL(SyncPlaylistDto);
    static constexpr auto fields() {
        return std::tuple{field("storeFrontId", &SyncPlaylistDto::storeFrontId),
                          field("data", &SyncPlaylistDto::data)};
    }
};

} // namespace lirva::api::models
