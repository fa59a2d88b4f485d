/*
 * Puts the streaming service's sign-in objects into the container. The hook first makes sure the
 * two HTTP services exist, then builds the provider on the backend one, the callback exchange on
 * the provider, and a lazily created authorisation on both. The order matters, since each object
 * takes the earlier ones in its constructor. The static getters must ask for the same type and
 * instance name that the registration used.
 */
#include "app/auth/spotify/auth_spotify_di.h"

#include "app/auth/common/auth_environment.h"
#include "app/auth/common/browser_launcher.h"
#include "app/auth/spotify/auth_spotify_lirva_https_service.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_authorization.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/base/di/service_container.h"
#include "utils/logger_di.h"

namespace lirva::app::auth::spotify {

using base::di::ServiceContainer;

void AuthSpotifyDi::registerBuild(ServiceContainer &container,
                                  const services::network::ClientEnvironment &environment) {
    utils::Logger &httpLogger = utils::LoggerDi::logger(QStringLiteral("serviceHttp"));
    // build is called once for each service, so the two do not share a client, though both clients
    // get the same error interceptor.
    const AuthClientFactory factory(environment, httpLogger);
    container.registerSingleton(std::make_shared<AuthSpotifyHttpsService>(
                                    AuthEnvironment::spotifyBaseResolver(container),
                                    factory.build<services::network::AuthSpotifyErrorInterceptor>(),
                                    QString::fromLatin1(AuthSpotifyLirvaHttpsService::kTag),
                                    httpLogger),
                                QString::fromLatin1(kAccountsServiceName));
    container.registerSingleton(std::make_shared<AuthSpotifyLirvaHttpsService>(
                                    AuthEnvironment::lirvaResolver(container),
                                    factory.build<services::network::AuthSpotifyErrorInterceptor>(),
                                    httpLogger),
                                QString::fromLatin1(kLirvaServiceName));
}

void AuthSpotifyDi::registerServiceBaseScope(ServiceContainer &container, base::di::Environment) {
    utils::Logger &flowLogger = utils::LoggerDi::logger(QStringLiteral("flowAuthSpotify"));
    const services::network::ClientEnvironment environment =
        AuthEnvironment::clientEnvironment(container);
    // Testing one name is enough here, because registerBuild registers both services together.
    if (!container.isRegistered<AuthSpotifyLirvaHttpsService>(
            QString::fromLatin1(kLirvaServiceName))) {
        registerBuild(container, environment);
    }
    const std::shared_ptr<AuthSpotifyLirvaHttpsService> lirvaService = serviceLirva(container);

    // The scheduler is dereferenced here and again for the exchange, so the environment must carry
    // one.
    auto provider =
        std::make_shared<AuthSpotifyProvider>(lirvaService, *environment.scheduler, flowLogger);
    // The same instance is registered twice, by its own type and by base type with a name, so both
    // lookups reach one set of tokens.
    container.registerSingleton(provider);
    // The service registry looks providers up by their name.
    container.registerSingleton<services::network::AuthProviderBase>(
        provider, QString::fromLatin1(services::network::AuthProviderBase::kAuthSpotifyProvider));
    auto exchange =
        std::make_shared<SpotifyCallbackExchange>(provider, *environment.scheduler, flowLogger);
    container.registerSingleton(exchange);
    // The browser is the desktop's unless one is registered (a platform
    // without a desktop handler registers its own).
    ServiceContainer *target = &container;
    const base::config::ApiBase accounts = AuthEnvironment::config(container).spotifyBase;
    // The factory holds the container and the logger by address, so both must still exist when it
    // runs; the exchange and the provider are kept alive by the captured shared pointers.
    container.registerLazySingleton<SpotifyAuthorization>(
        [target, exchange, provider, accounts, &flowLogger]() {
            // The authorisation is handed the launcher itself and no owning pointer. A local
            // object would be gone once the factory returns, hence the static.
            static DesktopBrowserLauncher desktop;
            BrowserLauncher *launcher = &desktop;
            // The lookup happens when the factory runs, so a launcher registered after this hook
            // but before that moment is still picked up.
            if (target->isRegistered<BrowserLauncher>()) {
                launcher = target->get<BrowserLauncher>().get();
            }
            return std::make_shared<SpotifyAuthorization>(exchange, provider, *launcher, accounts,
                                                          flowLogger);
        });
}

std::shared_ptr<SpotifyAuthorization>
AuthSpotifyDi::authorization(const ServiceContainer &container) {
    return container.get<SpotifyAuthorization>();
}

std::shared_ptr<AuthSpotifyLirvaHttpsService>
AuthSpotifyDi::serviceLirva(const ServiceContainer &container) {
    return container.get<AuthSpotifyLirvaHttpsService>(QString::fromLatin1(kLirvaServiceName));
}

std::shared_ptr<AuthSpotifyProvider> AuthSpotifyDi::provider(const ServiceContainer &container) {
    return container.get<AuthSpotifyProvider>();
}

std::shared_ptr<SpotifyCallbackExchange>
AuthSpotifyDi::callbackExchange(const ServiceContainer &container) {
    return container.get<SpotifyCallbackExchange>();
}

} // namespace lirva::app::auth::spotify
