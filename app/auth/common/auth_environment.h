#pragma once

#include "app/auth/common/auth_client_factory.h"
#include "app/base/config/app_config.h"
#include "app/services/network/https/api_resolver_service.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::auth {

// What the auth registrations take from the container. The service registry
// may register its own `ClientEnvironment` and resolvers first; otherwise
// these make them from the loaded configuration.
class AuthEnvironment {
public:
    // Container instance names of the resolvers.
    static constexpr auto kLirvaResolver = "_lirvaApi";
    static constexpr auto kSpotifyBaseResolver = "_spotifyBase";

    // The registered configuration, else an empty one.
    [[nodiscard]] static base::config::AppConfig
    config(const base::di::ServiceContainer &container);
    // The registered ClientEnvironment, else one on the UI thread's scheduler
    // with the version headers for the product site.
    [[nodiscard]] static services::network::ClientEnvironment
    clientEnvironment(const base::di::ServiceContainer &container);
    // The product backend's resolver ("auth", "token", "spotify").
    [[nodiscard]] static std::shared_ptr<const services::network::ApiResolverService>
    lirvaResolver(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<const services::network::ApiResolverService>
    spotifyBaseResolver(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::auth
