#include "app/services/di/share_link_api_di.h"

#include "api/rest/share_link_api.h"
#include "app/auth/common/auth_environment.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"

namespace lirva::app::services::di {

namespace {

using ProviderSlot = std::shared_ptr<std::shared_ptr<auth::lirva::AuthLirvaProvider>>;

// The stored account token, after a device sign-in when none is stored. The
// provider comes from `slot`, filled from the container the first time when
// the client was made before the container had one.
QCoro::Task<QString> shareLinkApiToken(const base::di::ServiceContainer *container,
                                       ProviderSlot slot) {
    if (!*slot) {
        *slot = auth::lirva::AuthLirvaDi::provider(*container);
    }
    const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider = *slot;
    QString token = co_await provider->getToken();
    co_return token;
}

// The container's own hold on the client. An exchange keeps its client
// alive, and a task still waiting on one (a shared playback coordinator's
// connect) keeps it past the container; when the container lets go (the
// user's scope closes, the app quits and no loop turns again) the exchanges
// on their way end at once, or each would hold its callers' frames for ever.
// What a holder asks afterwards is still sent (a held coordinator leaving its
// session).
struct ShareLinkApiOwnership {
    std::shared_ptr<api::rest::ShareLinkApi> api;

    ShareLinkApiOwnership() = default;
    ShareLinkApiOwnership(const ShareLinkApiOwnership &) = delete;
    ShareLinkApiOwnership &operator=(const ShareLinkApiOwnership &) = delete;

    ~ShareLinkApiOwnership() {
        if (api) {
            api->apiClient()->endExchangesInFlight();
        }
    }
};

} // namespace

void registerShareLinkApi(base::di::ServiceContainer &container) {
    const base::di::ServiceContainer *const owner = &container;
    container.registerLazySingleton<api::rest::ShareLinkApi>(
        [owner]() { return owner->get<ShareLinkApiOwnership>()->api; });
    container.registerLazySingleton<ShareLinkApiOwnership>([owner]() {
        // The account's provider is taken with the client (at its first
        // request where the container has none yet) and kept: the client
        // outlives the container's teardown in whoever still holds it (a
        // shared playback coordinator a task still waits on), and a request
        // it sends then must not ask the emptied container.
        const auto provider = std::make_shared<ProviderSlot::element_type>();
        if (owner->isRegistered<auth::lirva::AuthLirvaProvider>()) {
            *provider = auth::lirva::AuthLirvaDi::provider(*owner);
        }
        const api::rest::HttpBearerAuth authentication(std::function<QCoro::Task<QString>()>(
            [owner, provider]() { return shareLinkApiToken(owner, provider); }));
        const QString basePath = auth::AuthEnvironment::config(*owner).lirvaApi.baseUrl();
        auto ownership = std::make_shared<ShareLinkApiOwnership>();
        ownership->api = std::make_shared<api::rest::ShareLinkApi>(
            api::rest::ApiClient::create(authentication, basePath));
        return ownership;
    });
}

std::shared_ptr<api::rest::ShareLinkApi> shareLinkApi(const base::di::ServiceContainer &container) {
    return container.get<api::rest::ShareLinkApi>();
}

} // namespace lirva::app::services::di
