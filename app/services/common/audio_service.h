#pragma once

#include "app/apple/song/song.h"
#include "app/services/common/native_queue_window.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"
#include "toolkit/value_fwd.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::toolkit {
class BinaryMessenger;
class EventSubscription;
} // namespace lirva::toolkit

namespace lirva::toolkit::channels {
class BoundedMethodChannel;
}

namespace lirva::toolkit::channels::player {
struct PlayerEvent;
}

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::common {

class OutputVolume;
class PlaybackLink;
class PlaybackOperation;

// What the playback services tell the rest of the app. Every member may be
// left empty (tests, early start-up); an empty one does nothing.
struct AudioServiceHooks {
    // One analytics event per transport command ("audio_play", ...).
    std::function<void(const QString &name)> analytics;
    // The recent-song event of a song that started.
    std::function<void(const QString &id)> recentSong;
    // Loads a song by id for its listening statistic.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QString id)> songsById;
    // Posts a listening statistic; the poster handles its own failures.
    std::function<void(apple::SongPtr song, QString storefront, std::optional<QString> playlistId)>
        postStatistic;
    // Offers the music service's subscription (the host never answered).
    std::function<void()> offerSubscription;
    std::function<std::optional<QString>()> storefront;
    // The position slider: a player event arrived, a second passed.
    std::function<void()> sliderChanged;
    std::function<void()> sliderTick;
};

struct AudioServiceOptions {
    // The start-up environment is a test one: no playback call is made.
    bool testEnvironment = false;
    // The configuration file's environment is test (read by setRepeat only).
    bool configTestEnvironment = false;
};

// The last "/player" event the host pushed, as this side read it.
struct PushedPlayerState {
    PlayerStateType state = PlayerStateType::pause;
    // None when nothing is current or the current entry holds no song.
    std::optional<NowPlayingItem> item;
    // Seconds into the item (carried to the time of the question while it
    // plays), and when the event came on the scheduler's clock.
    double position = 0.0;
    qint64 receivedAtMs = 0;
};

// The app's facade of the host's system player: the only caller of "/music"
// for playback and the only listener of "/player". Lives for the process.
class AudioService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 1000;
    static constexpr qint64 kStationSettleMs = 500;
    static constexpr qint64 kPlayWatchdogMs = 19'000;
    static constexpr qint64 kRepeatWatchdogMs = 9'000;
    static constexpr qint64 kStopAllowanceMs = 3'000;
    static constexpr qint64 kStateCacheMs = 1'000;
    static constexpr qint64 kTickMs = 1'000;
    static constexpr int kStatisticTicks = 30;
    static constexpr int kPlayIdLimit = 25;

    AudioService(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler,
                 utils::Logger &logger, AudioServiceHooks hooks, AudioServiceOptions options = {},
                 QObject *parent = nullptr);
    ~AudioService() override;

    // The current-play side; set once it is registered.
    void setPlaybackLink(PlaybackLink *link) { link_ = link; }
    // The position slider, once it exists (it lives in a later scope).
    void setSliderHooks(std::function<void()> changed, std::function<void()> tick) {
        hooks_.sliderChanged = std::move(changed);
        hooks_.sliderTick = std::move(tick);
    }
    // The output holder `setVolumeAsync` uses; the process-wide one when unset.
    void setOutputVolume(OutputVolume *volume) { outputVolume_ = volume; }

    // What start-up connected (its wiring test reads them).
    [[nodiscard]] const AudioServiceHooks &hooks() const { return hooks_; }
    [[nodiscard]] bool hasPlaybackLink() const { return link_ != nullptr; }
    [[nodiscard]] OutputVolume *outputVolume() const { return outputVolume_; }

    // Commands ("/music").
    QCoro::Task<int> playAsync(std::vector<QString> ids, std::vector<apple::SongPtr> songs = {},
                               std::shared_ptr<PlaybackOperation> operation = nullptr,
                               bool play = true, bool setToPlayer = true);
    QCoro::Task<NativeQueueAppendResult> addPlayBatchAsync(std::vector<QString> ids);
    QCoro::Task<void> addPlayAsync(QString id);
    QCoro::Task<void> cancelPlaybackOperation(QString operationId);
    QCoro::Task<void> pauseAsync();
    QCoro::Task<void> stopAsync();
    QCoro::Task<void> resumeAsync();
    QCoro::Task<void> forwardAsync();
    QCoro::Task<void> reloadIdsPlayForwardAsync();
    QCoro::Task<void> previousAsync();
    QCoro::Task<void> seekToAsync(double seconds);
    QCoro::Task<void> goToAsync(int moveIndex);
    QCoro::Task<void> setRepeat(RepeatState repeat);
    QCoro::Task<RepeatState> getRepeatMode();
    QCoro::Task<PlayerStateType> currentPlayerStateAsync(bool forceRefresh = false);
    QCoro::Task<double> currentPlaybackPositionAsync();
    QCoro::Task<double> currentTrackDurationAsync();
    QCoro::Task<std::optional<NowPlayingItem>> nowPlayingAsync();
    QCoro::Task<PlaybackAudioQuality> currentAudioQualityAsync();
    QCoro::Task<bool> playStationAsync(QString id, bool play, QString storefront,
                                       std::optional<QString> url);
    QCoro::Task<bool> openAppleMusicAsync();
    QCoro::Task<void> checkApp(QString appUrl);
    // Full volume on the current output (developer tools).
    QCoro::Task<void> setVolumeAsync();
    QCoro::Task<void> openApp(QString appUrl);

    // Nothing to do on this platform (the host has no endless mode, no
    // player set-up and no library of its own); all return at once, and all
    // but the first log their name.
    void setInfinitePlaybackEnabled(bool enabled);
    QCoro::Task<void> initPlayerAsync();
    void addSongToLibrary(const QString &id);
    QCoro::Task<std::optional<std::vector<QString>>> getSongNativeIdsAsync();
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>> getSongsNativeAsync();
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>> getSongsAsync();
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>> getRecentsSongsAsync();
    // The music-service user token, for the sign-in ("/music" token
    // methods). Each call is bounded by kTokenCallTimeoutMs and then fails
    // with toolkit::channels::ChannelTimeoutError. Tokens are never logged.
    static constexpr qint64 kTokenCallTimeoutMs = 10'000;
    // "fetchUserToken" {"developer"} (with "forceRefresh": true when asked):
    // the token the host has at once, or none while it asks.
    QCoro::Task<std::optional<QString>> fetchUserTokenAsync(std::optional<QString> developerToken,
                                                            bool forceRefresh = false);
    // "fetchUserTokenSilently" {"developer"}: as above, without any prompt.
    QCoro::Task<std::optional<QString>>
    fetchUserTokenSilentlyAsync(std::optional<QString> developerToken);
    // "tryGetUserToken": the token obtained so far, or none.
    QCoro::Task<std::optional<QString>> tryGetUserTokenAsync();
    // "getLoginRes": null or the host's report of the last attempt.
    QCoro::Task<toolkit::Value> getLoginResAsync();
    // "showAppleMusicSubscription": the music service's subscription offer.
    QCoro::Task<void> showAppleMusicSubscriptionAsync();

    [[nodiscard]] ShuffleState getNewShuffle(ShuffleState current);
    [[nodiscard]] RepeatState getNewRepeat(RepeatState current);
    // True unless the app itself sent a stop within the last 3 s; one stop
    // is consumed by one question.
    [[nodiscard]] bool consumeNaturalQueueEndAllowance();
    void confirmCurrentNativeQueueItem(const std::optional<QString> &id);
    [[nodiscard]] bool supportsStationPlayback() const { return true; }

    // Arms the watchdog that offers the subscription when the host has not
    // answered within `seconds` (developer tools).
    void openNativeApp(int seconds) { armWatchdog(qint64(seconds) * 1000); }

    // Player events ("/player"). A bare state text (an earlier host, the
    // developer tools) is followed by asking the host what plays; a pushed
    // event says it, and one of an older generation than the last is
    // dropped.
    void listen();
    QCoro::Task<void> onEventAsync(QString event);
    QCoro::Task<void> onPlayerEventAsync(toolkit::channels::player::PlayerEvent event);
    // What the host's player does by its last pushed event, the position
    // carried to now while it plays: no question to the host. None before
    // the first pushed event of this stream, after a stream error, and
    // after an event that did not read or named an unknown state.
    [[nodiscard]] std::optional<PushedPlayerState> pushedPlayerState() const;
    [[nodiscard]] bool isRemoteControlMode() const;
    [[nodiscard]] std::optional<double> remoteTrackDuration() const;
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const;
    void seekRemoteControlTo(double seconds);
    // When this device is the session's listening controller, asks the
    // session host to seek to `seconds` and answers true (nothing happens
    // locally); false when the seek is this device's own to do.
    QCoro::Task<bool> seekListeningControllerTo(double seconds);
    void dispose();

    // Shared with the current-play events.
    bool reloadIdsPending = false;
    bool isNativeStation = false;
    std::optional<std::vector<QString>> reloadIds;

    [[nodiscard]] const NativeQueueWindow &queueWindow() const { return queueWindow_; }
    [[nodiscard]] bool isPlaying() const { return isPlaying_; }
    [[nodiscard]] bool isUpdatingPlay() const { return updatePlay_; }
    [[nodiscard]] bool nativeAppResponded() const { return nativeAppResponded_; }
    [[nodiscard]] bool isDisposed() const { return isDisposed_; }
    [[nodiscard]] int tickCount() const { return tickCount_; }
    [[nodiscard]] std::optional<QString> stationItemId() const { return stationItemId_; }

signals:
    // Each "/player" event (a new state or song): what the host reports
    // about the current song, its sound format too, may have changed.
    void playerEventReceived();

private:
    QCoro::Task<toolkit::Value> musicInvoke(CallType method, toolkit::Value arguments);
    // After a play the host settles for kSettleMs: its player events are held
    // meanwhile, and the last one is taken at the end.
    void settleAfterPlay();
    QCoro::Task<void> endSettleAsync();
    void armWatchdog(qint64 ms);
    void recent(const std::optional<QString> &id);
    void logEvent(const QString &name);
    void info(const QString &message);
    QCoro::Task<void> syncNativePlayerSongAsync(toolkit::channels::player::PlayerEvent event,
                                                qint64 receivedAt);
    void onTick();
    QCoro::Task<void> postStatisticAsync(QString id);
    void pushPlayerState(PlayerStateType state);
    // False when the event is dropped before the now-playing sync.
    bool applyPlayerState(const toolkit::channels::player::PlayerEvent &event, qint64 receivedAt);
    // A pushed state answers "currentPlayerState" for as long as a read would.
    void cachePushedState(const QString &state);
    void rememberPushedState(const toolkit::channels::player::PlayerEvent &event,
                             qint64 receivedAt);

    utils::Scheduler &scheduler_;
    utils::Logger &logger_;
    AudioServiceHooks hooks_;
    AudioServiceOptions options_;
    PlaybackLink *link_ = nullptr;
    OutputVolume *outputVolume_ = nullptr;
    // Every call is bounded by its method's limit (toolkit/channels/call_limits).
    std::unique_ptr<toolkit::channels::BoundedMethodChannel> music_;
    QPointer<toolkit::EventSubscription> playerSubscription_;
    bool listening_ = false;
    toolkit::BinaryMessenger &messenger_;

    bool nativeAppResponded_ = false;
    std::optional<qint64> stopWindowEnd_;
    bool isPlaying_ = false;
    std::optional<QString> lastNowPlayingId_;
    std::optional<QString> statisticSongId_;
    std::optional<QString> lastRecentId_;
    std::optional<QString> stationItemId_;
    int tickCount_ = 0;
    bool isDisposed_ = false;
    bool updatePlay_ = false;
    // The last player event dropped while the host settled, and when it came.
    std::unique_ptr<toolkit::channels::player::PlayerEvent> heldEvent_;
    qint64 heldAt_ = 0;
    // The generation of the last pushed event; -1 before the first.
    long long lastGeneration_ = -1;
    NativeQueueWindow queueWindow_;
    std::optional<PlayerStateType> cachedPlayerState_;
    std::optional<PushedPlayerState> pushedState_;
    utils::Timer cacheClear_;
    utils::Timer tick_;
    std::vector<utils::Scheduler::TimerId> watchdogs_;
};

} // namespace lirva::app::services::common
