#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a Spotify token refresh (distinct from the application's request of the same name).
struct SpotifyRefreshRequest {
    std::optional<QString> refreshToken;
    std::optional<QString> scope;

    LIRVA_API_MODEL(SpotifyRefreshRequest);
    static constexpr auto fields() {
        return std::tuple{keyedField("refreshToken", "refresh_token",
                                     &SpotifyRefreshRequest::refreshToken, field_option::kSecret),
                          field("scope", &SpotifyRefreshRequest::scope)};
    }
};

} // namespace lirva::api::models
