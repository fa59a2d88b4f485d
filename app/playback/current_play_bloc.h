#pragma once

#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/playback/current_play_view_model.h"
#include "app/playback/saved_station_playback.h"
#include "app/services/common/playback_link.h"
#include "bloc/qv_bloc.h"
#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::services::common {
class AudioService;
}

namespace lirva::app::playback {

class CurrentPlayManager;

// What a current-play bloc is built with. Everything is owned elsewhere and
// outlives the bloc; an empty member is simply not used (device blocs, tests).
struct CurrentPlayBlocDeps {
    utils::Scheduler *scheduler = nullptr;
    services::common::AudioService *audio = nullptr;
    CurrentPlayManager *manager = nullptr;
    // The current-play cache ("currentPlay"); only the primary bloc uses it.
    cache::DriftManager *cache = nullptr;
    // The signed-in account's storefront and id.
    std::function<std::optional<QString>()> storefront;
    std::function<std::optional<QString>()> accountId;
    // A boolean setting ("showControlPanel", "infinitePlayback", "autoPlay").
    std::function<std::optional<bool>(const QString &key)> boolSetting;
    // Shared-session mirroring: the song store completes a placeholder in
    // place. (The slider and the listening filters are the hooks of
    // `playback` and `continuity`.)
    std::function<void(const apple::SongPtr &song, const apple::SongPtr &loaded)> fillSong;
    // The song rules, settings and hooks of play, transport and ratings.
    CurrentPlayPlaybackDeps playback;
    // The catalogue and settings that keep music going (native sync, stations).
    CurrentPlayContinuityDeps continuity;
};

// The state machine of playback: every playback intention and every report of
// the system player arrives as an event; events are handled one at a time,
// except that native syncs first pass a 256 ms leading-and-trailing throttle.
// The primary bloc (`bindNativeState`) also keeps its queue in the cache and
// restores it once. It is the current-play side the playback services see.
class CurrentPlayBloc final
    : public bloc::QvBloc<CurrentPlayEvent, CurrentPlayState>
    , public services::common::PlaybackLink {
public:
    static constexpr qint64 kSyncThrottleMs = 256;
    static constexpr qint64 kLoadedSongsBatchMs = 200;
    static constexpr qint64 kSaveDebounceMs = 1000;
    static constexpr qint64 kAutoSkipDelayMs = 240;

    CurrentPlayBloc(CurrentPlayBlocDeps deps, bool bindNativeState,
                    std::optional<QString> deviceId = std::nullopt);
    ~CurrentPlayBloc() override;

    [[nodiscard]] static QString loggerName(const std::optional<QString> &deviceId);

    [[nodiscard]] bool bindNativeState() const { return bindNativeState_; }
    [[nodiscard]] const std::optional<QString> &deviceId() const { return deviceId_; }
    [[nodiscard]] const CurrentPlayBlocDeps &deps() const { return deps_; }
    [[nodiscard]] utils::Scheduler &scheduler() const { return *deps_.scheduler; }

    // Play or pause; completes when the request was handled (at once, adding
    // nothing, on a closed bloc or before the first state with data).
    PlaybackCompletion requestPlayback(services::common::PlayerStateType state);
    [[nodiscard]] int playbackRequestSequence() const { return playbackRequestSequence_; }

    // Runs a native transport call; the running count is restored however
    // the action ends.
    template <typename T>
    QCoro::Task<T> runNativeTransportCommand(std::function<QCoro::Task<T>()> action) {
        ++nativeTransportGeneration_;
        ++activeNativeTransportCommands_;
        CounterRestore restore(&activeNativeTransportCommands_, aliveToken());
        co_return co_await action();
    }
    template <typename T>
    QCoro::Task<T> runPlaybackCommand(std::function<QCoro::Task<T>()> action) {
        ++playbackCommandGeneration_;
        isPlaybackCommandRunning_ = true;
        FlagRestore restore(&isPlaybackCommandRunning_, aliveToken());
        co_return co_await action();
    }
    int beginNativeQueueProjection() { return ++nativeQueueProjectionGeneration_; }
    // The listening filters for the current song: all of them alone or as a
    // session's Owner, only usability for any other participant.
    [[nodiscard]] bool canPlayCurrentSong(const apple::SongPtr &song,
                                          const std::vector<apple::SongPtr> &songs) const;
    // Plans a guarded automatic skip 240 ms later when `song` cannot play;
    // any transport command, new queue or song change meanwhile voids it.
    void
    scheduleForwardIfCurrentSongCannotPlay(apple::SongPtr song, std::vector<apple::SongPtr> songs,
                                           std::optional<services::common::NowPlayingItem> item);
    [[nodiscard]] int nativeTransportGeneration() const { return nativeTransportGeneration_; }
    [[nodiscard]] int nativeQueueProjectionGeneration() const {
        return nativeQueueProjectionGeneration_;
    }

    // Store hooks: each adds an event and emits nothing itself.
    // (current_play_store_hooks.h subscribes them to the app's stores.)
    void onLoaded(const std::optional<IsrcSong> &loaded);
    void updateRating(const UpdateRatingSong &update);
    void updateArtistRating();
    // An empty id stands for "some artist".
    void updatePersonalArtistRating(const QString &artistId);
    // `enabled` is the genre model's flag; none is a null model.
    void updateGenre(std::optional<bool> enabled);
    [[nodiscard]] int pendingLoadedSongsCount() const {
        return static_cast<int>(pendingLoadedSongs_.size());
    }
    // The context of the store subscriptions (gone with the bloc), and the
    // subscriptions themselves, cancelled together when the bloc closes.
    [[nodiscard]] QObject *storeContext() { return &timerContext_; }
    void keepStoreSubscription(const QMetaObject::Connection &connection) {
        storeSubscriptions_.push_back(connection);
    }
    [[nodiscard]] int storeSubscriptionCount() const {
        return static_cast<int>(storeSubscriptions_.size());
    }

    // Native sync, station and replenishment bookkeeping.
    [[nodiscard]] CurrentPlayContinuity &continuity() { return continuity_; }

    // Persistence.
    QCoro::Task<void> loadFromCache();
    QCoro::Task<void> saveStation(SavedStationPlayback station);
    // The end of the debounced save pipeline.
    QCoro::Task<void> onSave(CurrentPlayModel model);
    // The account signed out: the saved queue is dropped, and nothing of it
    // is written or restored later.
    QCoro::Task<void> forgetSavedQueueAsync();
    [[nodiscard]] bool stationCached() const { return stationCached_; }
    [[nodiscard]] bool hasPendingSave() const { return pendingSave_.has_value(); }
    // Completes once every cache write queued so far has finished.
    QCoro::Task<void> cacheWritesSettledAsync();
    // The app is ending: a queue change still inside its debounce is written
    // now rather than lost, and this completes once every cache write queued
    // so far has finished. The debounce itself is for a running app only.
    QCoro::Task<void> flushPendingSaveAsync();

    // Observes transitions (the share-link bloc).
    std::function<void(const CurrentPlayEvent &, const CurrentPlayState &,
                       const CurrentPlayState &)>
        transitionListener;

    // Stops the batch and the save pipeline, waits for the last cache write,
    // then closes the base.
    QCoro::Task<void> closeAsync();
    [[nodiscard]] bool isClosing() const { return closing_ || isClosed(); }

    // Bookkeeping of running handlers, for the invariants of the tests and
    // the logs: how many run now, the most that ever ran at once, and how
    // many of each event type were handled.
    [[nodiscard]] int runningHandlers() const { return runningHandlers_; }
    [[nodiscard]] int maxRunningHandlers() const { return maxRunningHandlers_; }
    [[nodiscard]] int handledCount(const QString &eventType) const {
        return handledCounts_.value(eventType);
    }
    void beginHandler(const CurrentPlayEvent &event);
    void endHandler();

    // A listener whose player plays another song than the session's says so
    // once per pair of songs, not at every report of the player. True when
    // `pair` is new; an empty pair forgets the last one (the two agree again).
    bool noteListenerMismatch(const QString &pair) {
        if (pair.isEmpty() || pair == listenerMismatch_) {
            listenerMismatch_ = pair;
            return false;
        }
        listenerMismatch_ = pair;
        return true;
    }

    // PlaybackLink.
    [[nodiscard]] bool isBlocRegistered() const override { return !isClosing(); }
    void addSyncNative(const services::common::NowPlayingItem &item,
                       std::optional<services::common::NativePositionReport> report) override;
    void addPlayerState(services::common::PlayerStateType state, int commandGeneration) override;
    void addRemotePlaybackPosition(double seconds) override;
    [[nodiscard]] int activeNativeTransportCommands() const override {
        return activeNativeTransportCommands_;
    }
    [[nodiscard]] bool isPlaybackCommandRunning() const override {
        return isPlaybackCommandRunning_;
    }
    [[nodiscard]] int playbackCommandGeneration() const override {
        return playbackCommandGeneration_;
    }
    [[nodiscard]] QCoro::Task<toolkit::Value>
    runNativeTransportCommandAsync(TransportAction action) override;
    [[nodiscard]] std::vector<apple::SongPtr> queueSongs() const override;
    [[nodiscard]] std::optional<QString> queueSourceId() const override;
    [[nodiscard]] std::optional<services::common::PlayerStateType> playerState() const override;
    [[nodiscard]] services::common::PlaybackPositionSample positionSample() const override;
    [[nodiscard]] bool hasSharedSession() const override;
    [[nodiscard]] bool isRemoteControlMode() const override;

protected:
    [[nodiscard]] bloc::EventTransformer<CurrentPlayEvent> transform() override;
    void onTransitionObserver(const TransitionType &transition) override;

private:
    // Restore a counter or a flag when a command ends, unless the bloc is gone.
    struct CounterRestore {
        CounterRestore(int *counter, std::shared_ptr<const bool> alive)
            : counter(counter), alive(std::move(alive)) {}
        ~CounterRestore() {
            if (*alive) {
                --*counter;
            }
        }
        CounterRestore(const CounterRestore &) = delete;
        CounterRestore &operator=(const CounterRestore &) = delete;
        int *counter;
        std::shared_ptr<const bool> alive;
    };
    struct FlagRestore {
        FlagRestore(bool *flag, std::shared_ptr<const bool> alive)
            : flag(flag), alive(std::move(alive)) {}
        ~FlagRestore() {
            if (*alive) {
                *flag = false;
            }
        }
        FlagRestore(const FlagRestore &) = delete;
        FlagRestore &operator=(const FlagRestore &) = delete;
        bool *flag;
        std::shared_ptr<const bool> alive;
    };

    void processBatchLoadedEvents();
    void saveDecision(const CurrentPlayState &current, const CurrentPlayState &next);
    void pushSave(CurrentPlayModel model);
    QCoro::Task<void> saveQueue(CurrentPlayModel model);
    using CacheWrite = std::function<QCoro::Task<void>()>;
    PlaybackCompletion enqueueCacheWrite(CacheWrite write);

    CurrentPlayBlocDeps deps_;
    const bool bindNativeState_;
    const std::optional<QString> deviceId_;
    CurrentPlayContinuity continuity_{deps_.continuity};
    // Context of the bloc's timers: dropped with the bloc.
    QObject timerContext_;

    int activeNativeTransportCommands_ = 0;
    int nativeTransportGeneration_ = 0;
    int playbackRequestSequence_ = 0;
    int playbackCommandGeneration_ = 0;
    bool isPlaybackCommandRunning_ = false;
    int nativeQueueProjectionGeneration_ = 0;

    std::vector<QMetaObject::Connection> storeSubscriptions_;
    QHash<QString, IsrcSong> pendingLoadedSongs_;
    utils::Timer loadedSongsTimer_;

    std::optional<CurrentPlayModel> pendingSave_;
    std::optional<CurrentPlayModel> settledModel_;
    utils::Timer saveTimer_;
    std::optional<PlaybackCompletion> lastCacheWrite_;
    bool stationCached_ = false;
    bool cacheLoadStarted_ = false;
    bool closing_ = false;

    int runningHandlers_ = 0;
    int maxRunningHandlers_ = 0;
    QHash<QString, int> handledCounts_;
    QString listenerMismatch_;
};

} // namespace lirva::app::playback
