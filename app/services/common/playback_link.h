#pragma once

#include "app/apple/song/song.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"
#include "toolkit/value_fwd.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::services::common {

// The position of the current song as the current-play state last sampled it.
struct PlaybackPositionSample {
    std::optional<PlayerStateType> playerState;
    std::optional<double> position;
    // Milliseconds since the Unix epoch when `position` was sampled.
    std::optional<qint64> timestamp;
    // Milliseconds on the state's running stopwatch, when it has one.
    std::optional<qint64> elapsedMs;
    // The current song's duration in milliseconds.
    std::optional<qint64> durationMs;
};

// What the playback services read of, and hand to, the current-play side (the
// bloc that receives commands and the manager of shared sessions). The
// current-play module implements it; the services never see the bloc itself.
class PlaybackLink {
public:
    using TransportAction = std::function<QCoro::Task<toolkit::Value>()>;

    virtual ~PlaybackLink() = default;

    // Before the bloc exists, player events only move the playing flag.
    [[nodiscard]] virtual bool isBlocRegistered() const = 0;
    // `report` is set when the item came with a player event.
    virtual void addSyncNative(const NowPlayingItem &item,
                               std::optional<NativePositionReport> report) = 0;
    virtual void addPlayerState(PlayerStateType state, int commandGeneration) = 0;
    virtual void addRemotePlaybackPosition(double seconds) = 0;

    // A native transport or a play/pause command runs: player states that
    // arrive meanwhile are transient.
    [[nodiscard]] virtual int activeNativeTransportCommands() const = 0;
    [[nodiscard]] virtual bool isPlaybackCommandRunning() const = 0;
    [[nodiscard]] virtual int playbackCommandGeneration() const = 0;
    // Runs `action` inside the bloc's native-transport accounting.
    [[nodiscard]] virtual QCoro::Task<toolkit::Value>
    runNativeTransportCommandAsync(TransportAction action) = 0;

    [[nodiscard]] virtual std::vector<apple::SongPtr> queueSongs() const = 0;
    [[nodiscard]] virtual std::optional<QString> queueSourceId() const = 0;
    [[nodiscard]] virtual std::optional<PlayerStateType> playerState() const = 0;
    [[nodiscard]] virtual PlaybackPositionSample positionSample() const = 0;

    [[nodiscard]] virtual bool hasSharedSession() const = 0;
    [[nodiscard]] virtual bool isRemoteControlMode() const = 0;

    // Asks the session host to seek when this device is its listening
    // controller: true when the session took the seek (nothing is done
    // locally). A side without shared sessions never takes it.
    [[nodiscard]] virtual QCoro::Task<bool> requestListeningControllerSeek(double /*seconds*/) {
        co_return false;
    }
};

} // namespace lirva::app::services::common
