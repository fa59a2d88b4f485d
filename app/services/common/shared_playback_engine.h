#pragma once

#include "app/services/common/output_volume.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <vector>

// What playback reads of and asks from the shared playback engine. The
// engine implements these; playback never reaches further into it.
namespace lirva::app::services::common {

// Commands a device may submit to a shared session.
enum class SharedPlaybackCommandType {
    play,
    pause,
    selectTrack,
    forward
};

[[nodiscard]] QString valueName(SharedPlaybackCommandType type);

// A failed shared-playback request (REST or realtime).
class SharedPlaybackHttpException : public std::runtime_error {
public:
    SharedPlaybackHttpException(bool network, std::optional<int> statusCode, QString code,
                                QString detail)
        : std::runtime_error(detail.toStdString())
        , network(network)
        , statusCode(statusCode)
        , code(std::move(code))
        , detail(std::move(detail)) {}

    bool network;
    std::optional<int> statusCode;
    // lower_snake, as the backend sends it.
    QString code;
    QString detail;
};

// One entry of the shared queue.
struct SharedQueueItem {
    QString trackInstanceId;
    std::optional<QString> name;
    std::optional<QString> artistName;
};

// The authoritative state of a session, ordered by generation, revision and
// queue revision.
struct PlaybackSnapshot {
    qint64 generation = 0;
    qint64 revision = 0;
    qint64 queueRevision = 0;
    QString currentTrackInstanceId;
    // "play" while the session plays.
    QString playerState;
    std::optional<std::vector<SharedQueueItem>> queue;

    // A queue was committed and something in it is current.
    [[nodiscard]] bool hasAuthoritativePlayback() const {
        return queueRevision > 0 && !currentTrackInstanceId.isEmpty();
    }
};

enum class SharedLocalPlaybackMode {
    local,
    remoteOnly
};

struct ShareSessionCapabilities {
    bool isHost = false;
    bool canControl = false;
};

// The joined session as the server granted it.
struct ShareSessionContext {
    QString sessionId;
    QString connectionId;
    qint64 generation = 0;
    ShareSessionCapabilities capabilities;
    SharedLocalPlaybackMode localPlaybackMode = SharedLocalPlaybackMode::local;
};

enum class SharedRealtimeConnectionState {
    disconnected,
    connecting,
    connected
};

enum class SharedPlaybackUiStatus {
    idle,
    active,
    hostUnavailable
};

// The session coordinator as playback sees it. `viewStateChanged` is its
// view-state stream: one signal per new view state.
class SharedPlaybackCoordinator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SharedPlaybackCoordinator() override = default;

    [[nodiscard]] virtual std::optional<ShareSessionContext> sessionContext() const = 0;
    [[nodiscard]] virtual std::optional<PlaybackSnapshot> snapshot() const = 0;
    [[nodiscard]] virtual bool isRealtimeSubscribed() const = 0;
    [[nodiscard]] virtual SharedRealtimeConnectionState realtimeConnectionState() const = 0;
    [[nodiscard]] virtual SharedPlaybackUiStatus uiStatus() const = 0;
    [[nodiscard]] virtual bool hasPendingCommand() const = 0;
    // Fails with SharedPlaybackHttpException.
    virtual QCoro::Task<void> submitCommand(SharedPlaybackCommandType command,
                                            std::optional<QString> expectedTrackInstanceId,
                                            std::optional<QString> targetTrackInstanceId) = 0;

signals:
    void viewStateChanged();
};

// The session's volume as playback sees it: the host's output, what this
// device asked for last, and the requests. `changed` fires on any change.
class SharedVolumeController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SharedVolumeController() override = default;

    [[nodiscard]] virtual bool canControl() const = 0;
    [[nodiscard]] virtual std::optional<AudioOutputVolume> output() const = 0;
    [[nodiscard]] virtual std::optional<double> desiredVolume() const = 0;
    [[nodiscard]] virtual std::optional<bool> desiredMuted() const = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool muted) = 0;
    // The output control's retry, and whether a change is still on its way
    // or the last one failed; a controller without them offers neither.
    virtual void refreshOutput() {}
    [[nodiscard]] virtual bool isSyncing() const { return false; }
    [[nodiscard]] virtual bool hasError() const { return false; }

signals:
    void changed();
};

} // namespace lirva::app::services::common
