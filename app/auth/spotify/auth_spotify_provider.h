#pragma once

#include "app/auth/common/auth_provider_base.h"
#include "app/auth/spotify/spotify_token_response_model.h"

#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::auth::spotify {

class AuthSpotifyLirvaHttpsService;

// The streaming service's bearer: the user's token while one is usable
// (refreshed from 15 s before its expiry), else the backend's anonymous
// token, kept 300 s. All of it lives in memory only.
class AuthSpotifyProvider final : public AuthProviderBase {
public:
    static constexpr auto kTag = "AuthSpotifyProvider";
    static constexpr qint64 kAnonymousLifetimeMs = 300'000;
    static constexpr qint64 kRefreshMarginMs = 15'000;
    static constexpr qint64 kDefaultExpiresIn = 3600;
    static constexpr qint64 kMinExpiresIn = 60;
    static constexpr qint64 kMaxExpiresIn = 86'400;

    AuthSpotifyProvider(std::shared_ptr<AuthSpotifyLirvaHttpsService> httpsService,
                        utils::Scheduler &scheduler, utils::Logger &logger);

    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    anonymousBearer() override;
    // Fails with TokenAuthSpotifyException without a usable user token.
    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    authorizedBearer() override;

    // The stored, normalised model; the backend's answer unchanged when it
    // holds no access token (nothing is stored then).
    [[nodiscard]] QCoro::Task<std::optional<SpotifyTokenResponseModel>>
    exchangeUserCode(QString code, QString redirectUri, std::optional<QString> state);

    // Whether a user token with an access token is held, expired or not.
    [[nodiscard]] bool hasUserAuthorization() const;

    // "Bearer x" and quotes taken off, white space trimmed; none for nothing.
    [[nodiscard]] static std::optional<QString> normalizeTokenPart(const QString &text);
    [[nodiscard]] static std::optional<QString> normalizeAccessToken(const QString &text);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::spotify
