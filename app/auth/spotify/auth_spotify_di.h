#pragma once

#include "app/core/di/di_delegate.h"

#include <memory>

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::auth::spotify {

class AuthSpotifyLirvaHttpsService;
class AuthSpotifyProvider;
class SpotifyCallbackExchange;

// Service-base hook: the streaming service's accounts service (instance
// "_authSpotifyHttpsService") and the backend's streaming-token service
// (instance "_authSpotifyLirvaHttpsService"), neither with credentials; the
// provider; and the callback exchange that the deep-link handlers call with
// the callback link's code, redirect address and state.
class AuthSpotifyDi final : public core::di::ServiceBaseDIDelegate {
public:
    static constexpr auto kAccountsServiceName = "_authSpotifyHttpsService";
    static constexpr auto kLirvaServiceName = "_authSpotifyLirvaHttpsService";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AuthSpotifyDi"); }
    void registerServiceBaseScope(core::di::ServiceContainer &container,
                                  core::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<AuthSpotifyLirvaHttpsService>
    serviceLirva(const core::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<AuthSpotifyProvider>
    provider(const core::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<SpotifyCallbackExchange>
    callbackExchange(const core::di::ServiceContainer &container);
};

} // namespace lirva::app::auth::spotify
