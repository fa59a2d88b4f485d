#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of exchanging a Spotify authorisation code for tokens (distinct from the application's
// request of the same name).
struct SpotifyExchangeRequest {
    std::optional<QString> code;
    std::optional<QString> state;
    std::optional<QString> codeVerifier;
    std::optional<QString> redirectUri;

    LIRVA_API_MODEL(SpotifyExchangeRequest);
    static constexpr auto fields() {
        return std::tuple{
            field("code", &SpotifyExchangeRequest::code, field_option::kSecret),
            field("state", &SpotifyExchangeRequest::state),
            keyedField("codeVerifier", "code_verifier", &SpotifyExchangeRequest::codeVerifier,
                       field_option::kSecret),
            keyedField("redirectUri", "redirect_uri", &SpotifyExchangeRequest::redirectUri)};
    }
};

} // namespace lirva::api::models
