#pragma once

#include "api/models/connection_history_item.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/session_mode.h"
#include "api/models/share_link.h"
#include "api/models/share_session_presence_dto.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lirva::api::rest {
class ShareLinkApi;
}
namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::shared_playback {

class SharedPlaybackTransfer;

// A playback device session: the granted context, the device and its link.
struct SharedPlaybackDeviceSession {
    ShareSessionContextPtr context;
    api::models::OwnerPlaybackDeviceDto device;
    api::models::ShareLink link;
};

struct ShareLinkDetails {
    api::models::ShareLink link;
    std::optional<bool> usesPlaybackDeviceSession;
};

// The client of the backend's shared-listening endpoints. Every call fails
// with SharedPlaybackHttpException for an error status or a failure before
// any status; format errors, timeouts and aborts pass unchanged. Each
// request has 20 s; snapshot and queue-page downloads are streamed under
// their transfer's limits and decoded off the UI thread. Path arguments
// (short ids from links, session ids) each stay one encoded path segment.
class SharedPlaybackApi final : public SharedPlaybackBackend {
public:
    static constexpr qint64 kRequestLimitMs = 20'000;

    SharedPlaybackApi(std::shared_ptr<api::rest::ShareLinkApi> api, utils::Scheduler &scheduler);

    [[nodiscard]] const std::shared_ptr<api::rest::ShareLinkApi> &shareLinkApi() const {
        return m_api;
    }

    // Share links and sessions.
    [[nodiscard]] QCoro::Task<api::models::ShareLink>
    createLink(api::models::SessionMode mode, QString name,
               std::optional<QString> playbackDeviceId = std::nullopt) const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::ShareLink>> getLinks() const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::ConnectionHistoryItem>>
    getConnectionHistory() const;
    [[nodiscard]] QCoro::Task<ShareLinkDetails> getLinkDetails(QString shortId) const;
    [[nodiscard]] QCoro::Task<api::models::ShareLink> getLink(QString shortId) const;
    [[nodiscard]] QCoro::Task<api::models::ShareLink> renameLink(QString shortId,
                                                                 QString name) const;
    [[nodiscard]] QCoro::Task<void> revokeLink(QString shortId) const;
    [[nodiscard]] QCoro::Task<void> restoreLink(QString shortId) const;
    [[nodiscard]] QCoro::Task<void> deleteLink(QString shortId) const;
    [[nodiscard]] QCoro::Task<ShareSessionContextPtr> startSession(QString shortId) const;
    [[nodiscard]] QCoro::Task<ShareSessionContextPtr>
    joinSession(QString shortId, SharedPlaybackLocalMode mode) const;
    [[nodiscard]] QCoro::Task<api::models::ShareLink>
    bindLinkToPlaybackDevice(QString shortId, QString deviceId) const;
    [[nodiscard]] QCoro::Task<PublicShareView> getPublicShare(QString shortId) const;
    [[nodiscard]] QCoro::Task<void> leave(QString sessionId, QString connectionId) const override;
    [[nodiscard]] QCoro::Task<void> close(QString sessionId) const override;

    // Owner and family playback devices.
    [[nodiscard]] QCoro::Task<SharedPlaybackDeviceSession>
    registerOwnerDevice(QString name, QString platform) const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::OwnerPlaybackDeviceDto>>
    getOwnerDevices() const;
    [[nodiscard]] QCoro::Task<SharedPlaybackDeviceSession> connectOwnerDevice(
        QString deviceId,
        SharedPlaybackLocalMode localMode = SharedPlaybackLocalMode::remoteOnly) const;
    [[nodiscard]] QCoro::Task<void> revokeOwnerDevice(QString deviceId) const;
    [[nodiscard]] QCoro::Task<SharedPlaybackDeviceSession> connectFamilyDevice(
        QString relationshipId, QString deviceId,
        SharedPlaybackLocalMode localMode = SharedPlaybackLocalMode::remoteOnly) const;

    // Presence, lease, commands and observations.
    [[nodiscard]] QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
    heartbeat(ShareSessionContextPtr context) const override;
    [[nodiscard]] QCoro::Task<void> renewHostLease(ShareSessionContextPtr context) const override;
    [[nodiscard]] QCoro::Task<ShareSessionContextPtr>
    resumeHost(QString sessionId, QString connectionId) const override;
    // A command without a known type is refused before anything is sent.
    [[nodiscard]] QCoro::Task<SubmitPlaybackCommandResult>
    submitCommand(QString sessionId, PlaybackCommand command) const override;
    [[nodiscard]] QCoro::Task<PlaybackSnapshot>
    commitHostObservation(QString sessionId, HostObservation body) const override;
    // The host volume state's JSON object.
    [[nodiscard]] QCoro::Task<Json>
    volumeRequest(QString sessionId, QString method, QString path,
                  std::optional<Json> body = std::nullopt) const override;

    // Streamed downloads.
    [[nodiscard]] QCoro::Task<ShareSnapshotResponse>
    getSnapshot(QString sessionId, std::optional<qint64> knownQueueRevision,
                std::optional<qint64> queueWindow, SharedPlaybackTransfer *transfer) const override;
    [[nodiscard]] QCoro::Task<SharedQueuePage>
    getQueuePage(QString sessionId, qint64 queueRevision, qint64 offset, qint64 limit,
                 SharedPlaybackTransfer *transfer) const override;

    // One answer of the clock endpoint.
    [[nodiscard]] QCoro::Task<ShareClockSample> clock() const override;

private:
    [[nodiscard]] QCoro::Task<QByteArray> download(QString path,
                                                   std::vector<std::pair<QString, QString>> query,
                                                   SharedPlaybackTransfer *transfer,
                                                   QString missingMessage) const;

    std::shared_ptr<api::rest::ShareLinkApi> m_api;
    utils::Scheduler *m_scheduler;
};

// Run on a background worker: strict UTF-8, a JSON object, then the decoder.
[[nodiscard]] ShareSnapshotResponse decodeShareSnapshotResponse(const QByteArray &bytes);
[[nodiscard]] SharedQueuePage decodeSharedQueuePage(const QByteArray &bytes);

} // namespace lirva::app::shared_playback
