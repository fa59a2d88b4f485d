#pragma once

#include "app/base/di/di_delegate.h"
#include "app/services/network/https/api_resolver_service.h"
#include "app/services/network/https/http_client_builder.h"

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::services::network {

// Service-base hook: the five endpoint resolvers (plain singletons named
// "_appleApi", "_lirvaApi", "_spotifyApi", "_spotifyBase", "_spotifyPartner")
// and the twelve backend services (asynchronous singletons under their fixed
// names, see backend_services.h), each with its own client, in-memory
// response cache (7,340,032 bytes, 512,000 per entry, an hour) and error
// interceptor. Services with credentials find their AuthProviderBase on the
// first request that needs one, so providers may register later.
class ApisServiceDi final : public base::di::ServiceBaseDIDelegate {
public:
    // Registers one feature's own services (with their operations) in the
    // place of the registry's plain ones, with the registry's client
    // environment, so that each name has exactly one instance.
    using Module = std::function<void(base::di::ServiceContainer &, const ClientEnvironment &)>;
    struct Modules {
        // "_authSpotifyHttpsService" and "_authSpotifyLirvaHttpsService".
        Module authSpotify;
        // "_tokenLirvaHttpsService".
        Module tokenLirva;
        // "_authLirvaHttpsService".
        Module authLirva;
    };

    // The scheduler of the UI loop, the system's TLS settings and the music
    // service's API host from the configuration unless given.
    ApisServiceDi() = default;
    explicit ApisServiceDi(ClientEnvironment environment) : m_environment(std::move(environment)) {}
    // The running app: clients from the configuration, whose requests to the
    // product's own site (the configured backend address) carry the app's
    // version headers. `version`'s site address is taken from the
    // configuration when empty.
    explicit ApisServiceDi(AppVersionHeaders version, Modules modules = {})
        : m_version(std::move(version)), m_modules(std::move(modules)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ApisServiceDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

    // The registered resolvers.
    [[nodiscard]] static std::shared_ptr<ApiResolverService>
    appleApiResolverService(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<ApiResolverService>
    lirvaApiResolverService(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<ApiResolverService>
    spotifyApiResolverService(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<ApiResolverService>
    spotifyResolverService(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<ApiResolverService>
    spotifyPartnerResolverService(const base::di::ServiceContainer &container);

    // A new store every time: no two services share cached replies.
    [[nodiscard]] static CacheOptions cacheOptions();

private:
    std::optional<ClientEnvironment> m_environment;
    AppVersionHeaders m_version;
    Modules m_modules;
};

} // namespace lirva::app::services::network
