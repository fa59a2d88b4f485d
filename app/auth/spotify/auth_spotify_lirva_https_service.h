#pragma once

#include "app/auth/spotify/spotify_token_response_model.h"
#include "app/services/network/https/base_https_service.h"

#include <optional>

namespace lirva::app::auth::spotify {

// No usable streaming-service token could be had. Its message is the
// default-only "Unknown error".
class AuthSpotifyException : public services::network::HttpsException {
public:
    AuthSpotifyException() : HttpsException(std::nullopt) {}
};

class TokenAuthSpotifyException final : public AuthSpotifyException {};

// The backend's "spotify" endpoints: the code exchange, the refresh and the
// app's anonymous token. Sent without any credential.
class AuthSpotifyLirvaHttpsService final : public services::network::BaseHttpsService {
public:
    static constexpr auto kTag = "AuthSpotifyHttpService";

    AuthSpotifyLirvaHttpsService(
        std::shared_ptr<const services::network::ApiResolverService> resolver,
        std::unique_ptr<services::network::HttpClient> client, utils::Logger &logger);

    [[nodiscard]] QCoro::Task<std::optional<SpotifyTokenResponseModel>>
    exchangeCode(std::optional<QString> code, std::optional<QString> redirectUri,
                 std::optional<QString> state);
    [[nodiscard]] QCoro::Task<std::optional<SpotifyTokenResponseModel>>
    refresh(std::optional<QString> refreshToken, std::optional<QString> scope);
    // The answer's body text; none when it is empty.
    [[nodiscard]] QCoro::Task<std::optional<QString>> tokenByLirva();

private:
    [[nodiscard]] QUrl endpoint(const QString &path) const;
};

// The streaming service's accounts address; it offers nothing yet and is
// registered so that the provider's registration can wait for it.
class AuthSpotifyHttpsService final : public services::network::BaseHttpsService {
public:
    using BaseHttpsService::BaseHttpsService;
};

} // namespace lirva::app::auth::spotify
