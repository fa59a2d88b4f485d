#pragma once

#include "api/models/share_session_presence_dto.h"
#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::shared_playback {

class SharedPlaybackTransfer;

// What the coordinator (and the session's volume sync) asks of the backend
// while a session runs. The app talks to the real backend through
// SharedPlaybackApi; the simulation answers over simulated links. Every call
// fails with SharedPlaybackHttpException for an error status or a failure
// before any status; format errors, timeouts and aborts pass unchanged.
class SharedPlaybackBackend {
public:
    virtual ~SharedPlaybackBackend() = default;

    // One answer of the clock endpoint.
    [[nodiscard]] virtual QCoro::Task<ShareClockSample> clock() const = 0;

    [[nodiscard]] virtual QCoro::Task<void> leave(QString sessionId,
                                                  QString connectionId) const = 0;
    [[nodiscard]] virtual QCoro::Task<void> close(QString sessionId) const = 0;

    [[nodiscard]] virtual QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
    heartbeat(ShareSessionContextPtr context) const = 0;
    [[nodiscard]] virtual QCoro::Task<void>
    renewHostLease(ShareSessionContextPtr context) const = 0;
    [[nodiscard]] virtual QCoro::Task<ShareSessionContextPtr>
    resumeHost(QString sessionId, QString connectionId) const = 0;

    // A command without a known type is refused before anything is sent.
    [[nodiscard]] virtual QCoro::Task<SubmitPlaybackCommandResult>
    submitCommand(QString sessionId, PlaybackCommand command) const = 0;

    struct HostObservation {
        qint64 baseRevision = 0;
        QString connectionId;
        qint64 generation = 0;
        QString hostLeaseId;
        PlaybackSnapshot snapshot;
        std::optional<NativeApplyAck> nativeAck;
        // The queue change set, already encoded; sent raw when present.
        std::optional<Json> queueOps;
        std::optional<QString> sourceCommandId;
    };
    [[nodiscard]] virtual QCoro::Task<PlaybackSnapshot>
    commitHostObservation(QString sessionId, HostObservation body) const = 0;

    // The host volume state's JSON object.
    [[nodiscard]] virtual QCoro::Task<Json>
    volumeRequest(QString sessionId, QString method, QString path,
                  std::optional<Json> body = std::nullopt) const = 0;

    // Downloads under their transfer's limits: the transfer's abort ends
    // the call with its error.
    [[nodiscard]] virtual QCoro::Task<ShareSnapshotResponse>
    getSnapshot(QString sessionId, std::optional<qint64> knownQueueRevision,
                std::optional<qint64> queueWindow, SharedPlaybackTransfer *transfer) const = 0;
    [[nodiscard]] virtual QCoro::Task<SharedQueuePage>
    getQueuePage(QString sessionId, qint64 queueRevision, qint64 offset, qint64 limit,
                 SharedPlaybackTransfer *transfer) const = 0;
};

} // namespace lirva::app::shared_playback
