#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::network {
struct ClientEnvironment;
}

namespace lirva::app::auth::lirva {

class AuthLirvaHttpsService;
class AuthLirvaProvider;

// Service-base hook, in order: the repository (the host's shared identity,
// `MacosSharedIdentity` from the container, except in the test environments,
// which keep the token in memory), the store, the auth service (instance
// "_authLirvaHttpsService", bearer from the provider looked up at its first
// request), the provider (made at first use; it reads `AuthStoreReader`), and
// the collaborators of the app's services: `AccountTokenRefresher` and
// `PushTokenRegistrar`. Sign in with Apple takes its services identifier from
// the product API's configured property "appleServicesId".
class AuthLirvaDi final : public base::di::ServiceBaseDIDelegate {
public:
    static constexpr auto kServiceName = "_authLirvaHttpsService";
    static constexpr auto kServicesIdProperty = "appleServicesId";
    static constexpr auto kCallbackPath = "/api/auth/apple/callback";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AuthLirvaDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

    // The auth service with `environment`'s client (also the realtime token
    // source): the service registry calls it in its place among the backend
    // services; the hook calls it only when the registry has not.
    static void registerBuild(base::di::ServiceContainer &container,
                              const services::network::ClientEnvironment &environment);

    [[nodiscard]] static std::shared_ptr<AuthLirvaHttpsService>
    service(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<AuthLirvaProvider>
    provider(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::auth::lirva
