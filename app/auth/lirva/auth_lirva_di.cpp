#include "app/auth/lirva/auth_lirva_di.h"

#include "app/auth/common/auth_environment.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/common/browser_launcher.h"
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_collaborators.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/auth/lirva/auth_lirva_repository.h"
#include "app/auth/lirva/auth_lirva_store.h"
#include "app/auth/lirva/macos_shared_identity.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/services/settings/settings_service.h"
#include "utils/logger_di.h"
#include "utils/scheduler.h"

namespace lirva::app::auth::lirva {

namespace {

using base::di::ServiceContainer;

std::shared_ptr<MacosSharedIdentity> lirvaSharedIdentity(const ServiceContainer &container,
                                                         base::di::Environment environment,
                                                         utils::Logger &logger) {
    if (base::di::usesLocalDeviceId(environment)) {
        return nullptr;
    }
    if (!container.isRegistered<MacosSharedIdentity>()) {
        logger.w(QStringLiteral("no shared identity: the account token is kept in memory only"),
                 QStringLiteral("AuthLirvaDi"));
        return nullptr;
    }
    return container.get<MacosSharedIdentity>();
}

// The container's own hold on the backend's sign-in service. The service
// does not go with the container when something outlives it holding the
// account's provider (a shared playback coordinator's REST client, kept by a
// task still waiting on its connect), since the provider keeps the service;
// a request still open then (the connect's realtime token) would hold its
// callers' frames for ever once no loop turns again (the user's scope
// closing at quit). When the container lets go, the service's client closes:
// what is on its way ends now as cancelled, and what a holder asks later
// fails so at once (a stored account token is still read without it).
struct AuthLirvaServiceOwnership {
    std::shared_ptr<AuthLirvaHttpsService> service;

    explicit AuthLirvaServiceOwnership(std::shared_ptr<AuthLirvaHttpsService> held)
        : service(std::move(held)) {}
    AuthLirvaServiceOwnership(const AuthLirvaServiceOwnership &) = delete;
    AuthLirvaServiceOwnership &operator=(const AuthLirvaServiceOwnership &) = delete;

    ~AuthLirvaServiceOwnership() { service->client().close(); }
};

} // namespace

void AuthLirvaDi::registerBuild(ServiceContainer &container,
                                const services::network::ClientEnvironment &environment) {
    utils::Logger &httpLogger = utils::LoggerDi::logger(QStringLiteral("serviceHttp"));
    ServiceContainer *target = &container;
    // The provider registers after the service: found, by the name the
    // registry gives providers, at the first request.
    const auto lookup = [target]() { return target->get<AuthLirvaProvider>(); };
    const AuthClientFactory factory(environment, httpLogger);
    auto service = std::make_shared<AuthLirvaHttpsService>(
        AuthEnvironment::lirvaResolver(container),
        factory.build<services::network::AuthLirvaErrorInterceptor>(
            lazyBearerSourcesOf([target]() -> std::shared_ptr<AuthProviderBase> {
                return target->get<AuthProviderBase>(
                    QString::fromLatin1(services::network::AuthProviderBase::kAuthLirvaProvider));
            })),
        httpLogger, [lookup]() -> QCoro::Task<void> {
            const std::shared_ptr<AuthLirvaProvider> provider = lookup();
            (void)co_await provider->getToken(false, true);
        });
    container.registerSingleton(service, QString::fromLatin1(kServiceName));
    // The same instance hands out the realtime tokens of the other services.
    container.registerSingleton<services::network::RealtimeTokenSource>(service);
    // Registered after the service, so it goes before: the services built
    // later, which may still send through it as they go, go first.
    container.registerSingleton(std::make_shared<AuthLirvaServiceOwnership>(service));
}

void AuthLirvaDi::registerServiceBaseScope(ServiceContainer &container,
                                           base::di::Environment environment) {
    utils::Logger &httpLogger = utils::LoggerDi::logger(QStringLiteral("serviceHttp"));
    utils::Logger &authLogger = utils::LoggerDi::logger(QStringLiteral("flowAuthLirva"));
    const services::network::ClientEnvironment clientEnvironment =
        AuthEnvironment::clientEnvironment(container);
    const base::config::AppConfig config = AuthEnvironment::config(container);

    auto repository = std::make_shared<AuthLirvaRepository>(
        lirvaSharedIdentity(container, environment, authLogger),
        std::make_shared<MemorySecureStorage>(), authLogger);
    container.registerSingleton(repository);
    auto store = std::make_shared<AuthLirvaStore>(repository);
    container.registerSingleton(store);

    ServiceContainer *target = &container;
    const auto lookup = [target]() { return target->get<AuthLirvaProvider>(); };
    if (!container.isRegistered<AuthLirvaHttpsService>(QString::fromLatin1(kServiceName))) {
        registerBuild(container, clientEnvironment);
    }
    const std::shared_ptr<AuthLirvaHttpsService> service = AuthLirvaDi::service(container);

    QString clientId = config.lirvaApi.properties.value(QString::fromLatin1(kServicesIdProperty));
    const QString redirect = config.lirvaApi.baseUrl() + QString::fromLatin1(kCallbackPath);
    utils::Scheduler *scheduler = clientEnvironment.scheduler;
    container.registerLazySingleton<AuthLirvaProvider>([target, service, store, clientId, redirect,
                                                        scheduler, &authLogger]() {
        static DesktopBrowserLauncher browser;
        AuthLirvaProviderDeps deps;
        deps.httpsService = service;
        deps.store = store;
        deps.authStore = target->get<AuthStoreReader>();
        deps.systemId = [target]() {
            return target->isRegistered<base::di::MainDIConfiguratorX>()
                       ? target->get<base::di::MainDIConfiguratorX>()->udid()
                       : QString();
        };
        deps.makeAppleFlow = [clientId, scheduler]() {
            return std::make_unique<AppleSignInWebFlow>(base::deep_link::IncomingLinks::instance(),
                                                        browser, *scheduler, clientId);
        };
        deps.appleRedirectUri = redirect;
        return std::make_shared<AuthLirvaProvider>(std::move(deps), authLogger);
    });
    // The service registry looks providers up by their name.
    container.registerLazySingleton<services::network::AuthProviderBase>(
        [target]() { return target->get<AuthLirvaProvider>(); },
        QString::fromLatin1(services::network::AuthProviderBase::kAuthLirvaProvider));

    container.registerSingleton<services::reporting::AccountTokenRefresher>(
        std::make_shared<LirvaAccountTokenRefresher>(lookup));
    // Settings register after this hook: looked up when a token was sent.
    std::function<void()> onRegistered = [target]() {
        if (target->isRegistered<services::settings::SettingsService>()) {
            target->get<services::settings::SettingsService>()->setSendedPush();
        }
    };
    container.registerSingleton<services::push::PushTokenRegistrar>(
        std::make_shared<LirvaPushTokenRegistrar>(service, std::move(onRegistered), httpLogger));
}

std::shared_ptr<AuthLirvaHttpsService> AuthLirvaDi::service(const ServiceContainer &container) {
    return container.get<AuthLirvaHttpsService>(QString::fromLatin1(kServiceName));
}

std::shared_ptr<AuthLirvaProvider> AuthLirvaDi::provider(const ServiceContainer &container) {
    return container.get<AuthLirvaProvider>();
}

} // namespace lirva::app::auth::lirva
