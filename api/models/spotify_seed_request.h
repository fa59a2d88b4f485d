#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The playlists an import is seeded with.
struct SpotifySeedRequest {
    QStringList playlists;

    LIRVA_API_MODEL(SpotifySeedRequest);
    static constexpr auto fields() {
        return std::tuple{field("playlists", &SpotifySeedRequest::playlists)};
    }
};

} // namespace lirva::api::models
