#include "app/shared_playback/shared_playback_di.h"

#include "api/models/ws_connect_request.h"
#include "api/rest/share_link_api.h"
#include "app/auth/common/auth_environment.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/base/config/api_base.h"
#include "app/base/di/service_container.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_engine_bridge.h"
#include "app/shared_playback/shared_volume_controller.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"
#include "utils/random_source.h"

#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>

namespace lirva::app::shared_playback {

namespace {

// The coordinator with what it alone owns, and the session's volume sync,
// which follows the coordinator from its first emission (destroyed first).
struct SharedPlaybackParts {
    utils::SystemRandomSource random;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
    std::unique_ptr<OutputVolumeLocalOutput> localOutput;
    std::unique_ptr<SharedVolumeController> volume;

    ~SharedPlaybackParts() {
        if (volume) {
            volume->dispose();
        }
        volume.reset();
        localOutput.reset();
    }
};

// The container's own hold on the parts. When the container lets go of it
// (it tears down) the coordinator stops, whoever else still holds it: a task
// still waiting on a connect keeps it past the container, and its lease
// renewals and heartbeats would go on asking services that are gone for
// their tokens.
struct SharedPlaybackOwnership {
    std::shared_ptr<SharedPlaybackParts> parts;

    SharedPlaybackOwnership() = default;
    SharedPlaybackOwnership(const SharedPlaybackOwnership &) = delete;
    SharedPlaybackOwnership &operator=(const SharedPlaybackOwnership &) = delete;

    ~SharedPlaybackOwnership() {
        if (parts && parts->coordinator) {
            parts->coordinator->stop();
        }
    }
};

// The volume sync over this computer's output, started at once: a host
// reports its output and carries out volume commands whether or not a view
// shows the volume. Back in the foreground it reads the state again.
void startSharedVolume(SharedPlaybackParts &parts, toolkit::BinaryMessenger &messenger,
                       utils::Scheduler &scheduler) {
    parts.localOutput = std::make_unique<OutputVolumeLocalOutput>(
        services::common::OutputVolume::shared(messenger, scheduler));
    parts.volume =
        std::make_unique<SharedVolumeController>(*parts.coordinator, *parts.localOutput, scheduler);
    SharedVolumeController *volume = parts.volume.get();
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, volume,
                         [volume](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) {
                                 volume->appResumed();
                             }
                         });
    }
    volume->start();
}

QUrl sharedPlaybackRealtimeEndpoint(const base::config::ApiBase &base) {
    QString host = base.properties.value(QStringLiteral("realtimeHost"));
    if (host.isEmpty()) {
        host = base.domain;
    }
    // Plain only to this machine (the fake services): nothing leaves it
    // unencrypted.
    const QString scheme = base::config::ApiBase::isLoopbackHost(host) ? QStringLiteral("ws://")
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

void SharedPlaybackDi::registerCoordinator(base::di::ServiceContainer &container) {
    const base::di::ServiceContainer *const owner = &container;
    const bool withVolume = container.isRegistered<toolkit::BinaryMessenger>();
    container.registerLazySingleton<SharedPlaybackOwnership>([owner, withVolume]() {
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
        if (withVolume) {
            startSharedVolume(*parts, *owner->get<toolkit::BinaryMessenger>(), scheduler);
        }
        auto ownership = std::make_shared<SharedPlaybackOwnership>();
        ownership->parts = std::move(parts);
        return ownership;
    });
    container.registerLazySingleton<SharedPlaybackCoordinator>([owner]() {
        const std::shared_ptr<SharedPlaybackParts> parts =
            owner->get<SharedPlaybackOwnership>()->parts;
        return std::shared_ptr<SharedPlaybackCoordinator>(parts, parts->coordinator.get());
    });
    // Playback's view of the same engine.
    container.registerLazySingleton<services::common::SharedPlaybackCoordinator>([owner]() {
        return std::make_shared<SharedPlaybackEngineBridge>(SharedPlaybackDi::coordinator(*owner));
    });
    // The volume row's controller (over this computer's output while no
    // session is joined); only where the app talks to its player host.
    if (withVolume) {
        container.registerLazySingleton<services::common::SharedVolumeController>(
            [owner]() { return SharedPlaybackDi::volume(*owner); });
    }
}

std::shared_ptr<SharedVolumeController>
SharedPlaybackDi::volume(const base::di::ServiceContainer &container) {
    const std::shared_ptr<SharedPlaybackParts> parts =
        container.get<SharedPlaybackOwnership>()->parts;
    if (!parts->volume) {
        return nullptr;
    }
    return std::shared_ptr<SharedVolumeController>(parts, parts->volume.get());
}

std::shared_ptr<SharedPlaybackCoordinator>
SharedPlaybackDi::coordinator(const base::di::ServiceContainer &container) {
    return container.get<SharedPlaybackCoordinator>();
}

} // namespace lirva::app::shared_playback
