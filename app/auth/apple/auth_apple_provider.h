#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/auth/common/auth_provider_base.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::utils {
class Clock;
class Logger;
} // namespace lirva::utils

namespace lirva::app::auth::apple {

class TokenLirvaHttpsService;

// The user has not authorised the music service.
class MissingUserTokenException : public std::runtime_error {
public:
    MissingUserTokenException() : std::runtime_error("The music-service user token is missing") {}
};

// The music service's credentials: the developer token (cached in memory
// while its "exp" lies ahead) and the user's music-service token.
class AuthAppleProvider final : public AuthProviderBase {
public:
    static constexpr auto kTag = "AuthAppleProvider";

    AuthAppleProvider(utils::Logger &logger, std::shared_ptr<const AuthStoreReader> authStore,
                      std::shared_ptr<TokenLirvaHttpsService> tokenService,
                      const utils::Clock &clock);

    [[nodiscard]] QCoro::Task<QString> getDeveloperTokenAsync();

    // {"Authorization": "Bearer <developer token>"}.
    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    anonymousBearer() override;
    // {"Music-User-Token", "Authorization"}; fails with
    // MissingUserTokenException before any fetch when signed out.
    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    authorizedBearer() override;

    // Forgets the developer token, so the next request fetches one.
    void clearDeveloperToken();

    // Shared with running requests, which may outlive the provider.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::apple
