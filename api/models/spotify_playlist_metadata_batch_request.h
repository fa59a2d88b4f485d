#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a batch lookup of Spotify playlist metadata by id.
struct SpotifyPlaylistMetadataBatchRequest {
    QStringList playlists;

    LIRVA_API_MODEL(SpotifyPlaylistMetadataBatchRequest);
    static constexpr auto fields() {
        return std::tuple{field("playlists", &SpotifyPlaylistMetadataBatchRequest::playlists)};
    }
};

} // namespace lirva::api::models
