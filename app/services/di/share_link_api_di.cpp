#include "app/services/di/share_link_api_di.h"

#include "api/rest/share_link_api.h"
#include "app/auth/common/auth_environment.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"

namespace lirva::app::services::di {

namespace {

// The stored account token, after a device sign-in when none is stored.
QCoro::Task<QString> shareLinkApiToken(const base::di::ServiceContainer *container) {
    const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
        auth::lirva::AuthLirvaDi::provider(*container);
    QString token = co_await provider->getToken();
    co_return token;
}

} // namespace

void registerShareLinkApi(base::di::ServiceContainer &container) {
    const base::di::ServiceContainer *const owner = &container;
    container.registerLazySingleton<api::rest::ShareLinkApi>([owner]() {
        const api::rest::HttpBearerAuth authentication(
            std::function<QCoro::Task<QString>()>([owner]() { return shareLinkApiToken(owner); }));
        const QString basePath = auth::AuthEnvironment::config(*owner).lirvaApi.baseUrl();
        return std::make_shared<api::rest::ShareLinkApi>(
            api::rest::ApiClient::create(authentication, basePath));
    });
}

std::shared_ptr<api::rest::ShareLinkApi> shareLinkApi(const base::di::ServiceContainer &container) {
    return container.get<api::rest::ShareLinkApi>();
}

} // namespace lirva::app::services::di
