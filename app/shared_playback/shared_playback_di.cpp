#include "app/shared_playback/shared_playback_di.h"

#include "api/models/ws_connect_request.h"
#include "api/rest/share_link_api.h"
#include "app/auth/common/auth_environment.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/core/config/api_base.h"
#include "app/core/di/service_container.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_engine_bridge.h"
#include "utils/logger_di.h"
#include "utils/random_source.h"

#include <QtCore/QUrl>

namespace lirva::app::shared_playback {

namespace {

// The coordinator with what it alone owns.
struct SharedPlaybackParts {
    utils::SystemRandomSource random;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
};

QUrl sharedPlaybackRealtimeEndpoint(const core::config::ApiBase &base) {
    QString host = base.properties.value(QStringLiteral("realtimeHost"));
    if (host.isEmpty()) {
        host = base.domain;
    }
    // Plain only to this machine (the fake services): nothing leaves it
    // unencrypted.
    const QString scheme = core::config::ApiBase::isLoopbackHost(host) ? QStringLiteral("ws://")
                                                                       : QStringLiteral("wss://");
    return QUrl(scheme + host + QStringLiteral("/connection/websocket"), QUrl::StrictMode);
}

QCoro::Task<std::optional<QString>>
sharedPlaybackToken(std::shared_ptr<auth::lirva::AuthLirvaHttpsService> auth,
                    std::optional<QString> channel) {
    api::models::WSConnectRequest request;
    request.channel = std::move(channel);
    std::optional<QString> token = co_await auth->connectWs(std::move(request));
    co_return token;
}

} // namespace

void SharedPlaybackDi::registerCoordinator(core::di::ServiceContainer &container) {
    const core::di::ServiceContainer *const owner = &container;
    container.registerLazySingleton<SharedPlaybackCoordinator>([owner]() {
        const std::shared_ptr<auth::lirva::AuthLirvaHttpsService> auth =
            auth::lirva::AuthLirvaDi::service(*owner);
        utils::Scheduler &scheduler = auth->client().scheduler();
        auto parts = std::make_shared<SharedPlaybackParts>();
        SharedPlaybackCoordinatorDeps deps;
        deps.api =
            std::make_shared<SharedPlaybackApi>(owner->get<api::rest::ShareLinkApi>(), scheduler);
        deps.realtimeToken = [auth](std::optional<QString> channel) {
            return sharedPlaybackToken(auth, std::move(channel));
        };
        deps.realtimeEndpoint =
            sharedPlaybackRealtimeEndpoint(auth::AuthEnvironment::config(*owner).lirvaApi);
        deps.scheduler = &scheduler;
        deps.random = &parts->random;
        deps.logger = &utils::LoggerDi::logger(QStringLiteral("SharedPlaybackCoordinator"));
        parts->coordinator = std::make_unique<SharedPlaybackCoordinator>(std::move(deps));
        return std::shared_ptr<SharedPlaybackCoordinator>(parts, parts->coordinator.get());
    });
    // Playback's view of the same engine.
    container.registerLazySingleton<services::common::SharedPlaybackCoordinator>([owner]() {
        return std::make_shared<SharedPlaybackEngineBridge>(SharedPlaybackDi::coordinator(*owner));
    });
}

std::shared_ptr<SharedPlaybackCoordinator>
SharedPlaybackDi::coordinator(const core::di::ServiceContainer &container) {
    return container.get<SharedPlaybackCoordinator>();
}

} // namespace lirva::app::shared_playback
