#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::network {
struct ClientEnvironment;
}

namespace lirva::app::auth::spotify {

class AuthSpotifyLirvaHttpsService;
class AuthSpotifyProvider;
class SpotifyAuthorization;
class SpotifyCallbackExchange;

// Service-base hook: the streaming service's accounts service (instance
// "_authSpotifyHttpsService") and the backend's streaming-token service
// (instance "_authSpotifyLirvaHttpsService"), neither with credentials; the
// provider; the callback exchange that the deep-link handlers call with
// the callback link's code, redirect address and state; and the
// authorisation that opens the service's page with a state of that exchange.
class AuthSpotifyDi final : public base::di::ServiceBaseDIDelegate {
public:
    static constexpr auto kAccountsServiceName = "_authSpotifyHttpsService";
    static constexpr auto kLirvaServiceName = "_authSpotifyLirvaHttpsService";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AuthSpotifyDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

    // Both services with `environment`'s client: the service registry calls
    // it in their place among the backend services; the hook calls it only
    // when the registry has not.
    static void registerBuild(base::di::ServiceContainer &container,
                              const services::network::ClientEnvironment &environment);

    [[nodiscard]] static std::shared_ptr<AuthSpotifyLirvaHttpsService>
    serviceLirva(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<AuthSpotifyProvider>
    provider(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<SpotifyCallbackExchange>
    callbackExchange(const base::di::ServiceContainer &container);
    // What the import and settings screens start the account connection
    // with (the browser is a registered `BrowserLauncher`, else the
    // desktop's).
    [[nodiscard]] static std::shared_ptr<SpotifyAuthorization>
    authorization(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::auth::spotify
