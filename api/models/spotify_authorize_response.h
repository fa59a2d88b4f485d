/*
 * Carries what a client needs to open the Spotify consent page and later exchange the code.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The backend's start of a Spotify account link.
struct SpotifyAuthorizeResponse {
    std::optional<QString> authorizeUrl;
    // SpotifyExchangeRequest has a `state` member too, for the later exchange step.
    std::optional<QString> state;
    std::optional<bool> usePkce;
    std::optional<QString> scope;
    // OAuth expects the code exchange to repeat the redirect URI of the authorisation request
    // exactly.
    std::optional<QString> redirectUri;

    LIRVA_API_MODEL(SpotifyAuthorizeResponse);
    static constexpr auto fields() {
        return std::tuple{
            keyedField("authorizeUrl", "authorize_url", &SpotifyAuthorizeResponse::authorizeUrl),
            field("state", &SpotifyAuthorizeResponse::state),
            keyedField("usePkce", "use_pkce", &SpotifyAuthorizeResponse::usePkce),
            field("scope", &SpotifyAuthorizeResponse::scope),
            keyedField("redirectUri", "redirect_uri", &SpotifyAuthorizeResponse::redirectUri)};
    }
};

} // namespace lirva::api::models
