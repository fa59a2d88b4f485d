/*
 * Supplies the auth services with configuration, client environment and resolvers, preferring what
 * the container holds and otherwise building a substitute. Substitutes are not registered, so each
 * call makes a new one and reads the configuration afresh. A call made before the configuration is
 * ready therefore gets one based on empty settings, while a later call sees the loaded values.
 */
#include "app/auth/common/auth_environment.h"

#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::auth {

using base::config::ApiPath;
using services::network::ApiResolverService;

base::config::AppConfig AuthEnvironment::config(const base::di::ServiceContainer &container) {
    // Being registered is not enough: the instance may still be pending, so it is fetched only
    // once it is ready.
    if (container.isRegistered<base::config::AppConfig>() &&
        container.isReady(base::di::ServiceKey::of<base::config::AppConfig>())) {
        return *container.get<base::config::AppConfig>();
    }
    return base::config::AppConfig::empty();
}

services::network::ClientEnvironment
AuthEnvironment::clientEnvironment(const base::di::ServiceContainer &container) {
    // A registered environment is returned as a copy and unchanged; the configuration is not
    // consulted.
    if (container.isRegistered<services::network::ClientEnvironment>()) {
        return *container.get<services::network::ClientEnvironment>();
    }
    const base::config::AppConfig appConfig = config(container);
    services::network::ClientEnvironment environment;
    environment.scheduler = &utils::QtScheduler::instance();
    environment.musicApiHost = appConfig.appleApi.domain;
    environment.versionHeaders.productSiteAddress = appConfig.lirvaApi.baseUrl();
    environment.versionHeaders.appVersion =
        QString::fromLatin1(base::di::MainDIConfiguratorX::kAppVersion);
    environment.versionHeaders.buildVersion =
        QString::number(base::di::MainDIConfiguratorX::kBuildNumber);
    return environment;
}

std::shared_ptr<const ApiResolverService>
AuthEnvironment::lirvaResolver(const base::di::ServiceContainer &container) {
    const QString name = QString::fromLatin1(kLirvaResolver);
    if (container.isRegistered<ApiResolverService>(name)) {
        return container.get<ApiResolverService>(name);
    }
    // Keep an entry for each path the auth services ask for: getTokenLirva, for one, asks for
    // ApiPath::token and fails when it gets no Api.
    return std::make_shared<const ApiResolverService>(
        config(container).lirvaApi,
        std::map<ApiPath, QString>{{ApiPath::auth, QStringLiteral("auth")},
                                   {ApiPath::token, QStringLiteral("token")},
                                   {ApiPath::spotify, QStringLiteral("spotify")}});
}

std::shared_ptr<const ApiResolverService>
AuthEnvironment::spotifyBaseResolver(const base::di::ServiceContainer &container) {
    const QString name = QString::fromLatin1(kSpotifyBaseResolver);
    if (container.isRegistered<ApiResolverService>(name)) {
        return container.get<ApiResolverService>(name);
    }
    return std::make_shared<const ApiResolverService>(config(container).spotifyBase,
                                                      std::map<ApiPath, QString>{});
}

} // namespace lirva::app::auth
