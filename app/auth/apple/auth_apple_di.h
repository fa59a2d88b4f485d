#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::network {
struct ClientEnvironment;
}

namespace lirva::app::auth::apple {

class AuthAppleProvider;
class TokenLirvaHttpsService;

// Service-base hook: the developer-token service (instance
// "_tokenLirvaHttpsService", no credentials) and the music service's
// provider, made at its first use from the sign-in state (`AuthStoreReader`).
// The fallback developer token is the music API's configured property
// "fallbackDeveloperToken"; without it there is no fallback. Also the error
// service's `MusicReauthorizer`, which asks the sign-in feature's
// `MusicSignIn` once that is registered.
class AuthAppleDi final : public base::di::ServiceBaseDIDelegate {
public:
    static constexpr auto kTokenServiceName = "_tokenLirvaHttpsService";
    static constexpr auto kFallbackTokenProperty = "fallbackDeveloperToken";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AuthAppleDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

    // The developer-token service with `environment`'s client: the service
    // registry calls it in its place among the backend services; the hook
    // calls it only when the registry has not.
    static void registerBuild(base::di::ServiceContainer &container,
                              const services::network::ClientEnvironment &environment);

    [[nodiscard]] static std::shared_ptr<TokenLirvaHttpsService>
    tokenService(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<AuthAppleProvider>
    provider(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::auth::apple
