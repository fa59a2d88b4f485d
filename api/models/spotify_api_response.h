/*
 * Maps an OAuth token answer from its snake_case JSON keys to camelCase members.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The token answer of a Spotify exchange or refresh.
struct SpotifyApiResponse {
    std::optional<QString> accessToken;
    std::optional<QString> tokenType;
    // OAuth gives this lifetime in seconds, so 3600 is one hour; it is not a point in time.
    std::optional<qint64> expiresIn;
    // OAuth lets a refresh answer leave this out, in which case the earlier refresh token stays in
    // use.
    std::optional<QString> refreshToken;
    std::optional<QString> scope;

    LIRVA_API_MODEL(SpotifyApiResponse);
    static constexpr auto fields() {
        // Both tokens carry kSecret; a new credential member needs the same option.
        return std::tuple{keyedField("accessToken", "access_token",
                                     &SpotifyApiResponse::accessToken, field_option::kSecret),
                          keyedField("tokenType", "token_type", &SpotifyApiResponse::tokenType),
                          keyedField("expiresIn", "expires_in", &SpotifyApiResponse::expiresIn),
                          keyedField("refreshToken", "refresh_token",
                                     &SpotifyApiResponse::refreshToken, field_option::kSecret),
                          field("scope", &SpotifyApiResponse::scope)};
    }
};

} // namespace lirva::api::models
