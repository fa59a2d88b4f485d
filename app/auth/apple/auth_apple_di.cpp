/*
 * Registers the Apple token service, the provider built on it and the reauthorizer. The token
 * service is made at once, unless the build step has already registered it. The provider is made
 * on first use, under its own type and under a name that leads to the same instance. The
 * reauthorizer gets lookups instead of objects, so what it needs may be registered later. The
 * container and the scheduler must outlive the lambdas, which hold plain pointers to them.
 */
#include "app/auth/apple/auth_apple_di.h"

#include "app/auth/apple/auth_apple_provider.h"
#include "app/auth/apple/music_reauthorizer.h"
#include "app/auth/apple/token_lirva_https_service.h"
#include "app/auth/common/auth_environment.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "utils/logger_di.h"
#include "utils/scheduler.h"

namespace lirva::app::auth::apple {

void AuthAppleDi::registerBuild(base::di::ServiceContainer &container,
                                const services::network::ClientEnvironment &environment) {
    utils::Logger &httpLogger = utils::LoggerDi::logger(QStringLiteral("serviceHttp"));
    const base::config::AppConfig config = AuthEnvironment::config(container);
    std::optional<QString> fallback;
    // A property that is missing, empty or only blanks gives no fallback; otherwise the trimmed
    // text is used, so " abc " becomes "abc".
    if (const auto it =
            config.appleApi.properties.find(QString::fromLatin1(kFallbackTokenProperty));
        it != config.appleApi.properties.end() && !it->trimmed().isEmpty()) {
        fallback = it->trimmed();
    }
    const AuthClientFactory factory(environment, httpLogger);
    // Registered under a name, which `tokenService` must use as well to find it. The scheduler is
    // dereferenced here and must not be null.
    container.registerSingleton(std::make_shared<TokenLirvaHttpsService>(
                                    AuthEnvironment::lirvaResolver(container),
                                    factory.build<services::network::TokenLirvaErrorInterceptor>(),
                                    httpLogger, *environment.scheduler, std::move(fallback)),
                                QString::fromLatin1(kTokenServiceName));
}

void AuthAppleDi::registerServiceBaseScope(base::di::ServiceContainer &container,
                                           base::di::Environment) {
    const services::network::ClientEnvironment environment =
        AuthEnvironment::clientEnvironment(container);
    // Keeps a service that the build step registered earlier; without one it is built now, so the
    // lookup below succeeds either way.
    if (!container.isRegistered<TokenLirvaHttpsService>(QString::fromLatin1(kTokenServiceName))) {
        registerBuild(container, environment);
    }
    const std::shared_ptr<TokenLirvaHttpsService> service = tokenService(container);

    // The lambdas run after this function has returned, so they copy these pointers and do not
    // refer to the local `environment`.
    base::di::ServiceContainer *target = &container;
    utils::Scheduler *clock = environment.scheduler;
    // The store reader is looked up inside the factory, so it need not be registered yet, only by
    // the time the provider is first asked for.
    container.registerLazySingleton<AuthAppleProvider>([target, service, clock]() {
        return std::make_shared<AuthAppleProvider>(
            utils::LoggerDi::logger(QStringLiteral("flowAuthApple")),
            target->get<AuthStoreReader>(), service, *clock);
    });
    // The service registry looks providers up by their name.
    container.registerLazySingleton<services::network::AuthProviderBase>(
        [target]() { return target->get<AuthAppleProvider>(); },
        QString::fromLatin1(services::network::AuthProviderBase::kAuthAppleProvider));

    // The sign-in feature registers later; both are found when first needed.
    container.registerSingleton<services::reporting::MusicReauthorizer>(
        std::make_shared<AppleMusicReauthorizer>(
            [target]() -> std::shared_ptr<AuthAppleProvider> {
                // The provider is already registered at this point, but making it needs the store
                // reader, so that is what is tested. The caller gets null until the reader is
                // there.
                return target->isRegistered<AuthStoreReader>() ? target->get<AuthAppleProvider>()
                                                               : nullptr;
            },
            [target]() -> std::shared_ptr<MusicSignIn> {
                // Tested anew on each call, so a sign-in registered later is found; until then the
                // result is null.
                return target->isRegistered<MusicSignIn>() ? target->get<MusicSignIn>() : nullptr;
            },
            utils::LoggerDi::logger(QStringLiteral("flowAuthApple"))));
}

std::shared_ptr<TokenLirvaHttpsService>
AuthAppleDi::tokenService(const base::di::ServiceContainer &container) {
    return container.get<TokenLirvaHttpsService>(QString::fromLatin1(kTokenServiceName));
}

std::shared_ptr<AuthAppleProvider>
AuthAppleDi::provider(const base::di::ServiceContainer &container) {
    // The first call may create the provider, so the store reader must be registered before it.
    return container.get<AuthAppleProvider>();
}

} // namespace lirva::app::auth::apple
