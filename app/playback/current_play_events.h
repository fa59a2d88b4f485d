#pragma once

#include "app/apple/song/song.h"
#include "app/playback/current_play_model.h"
#include "app/playback/current_play_view_model.h"
#include "app/services/common/native_queue_window.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"
#include "bloc/qv_bloc_event.h"
#include "utils/rating_type.h"
#include "utils/shared_completion.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::services::common {
class PlaybackOperation;
}

namespace lirva::app::playback {

class CurrentPlayBloc;

// Completes when playback work that a caller waits for has ended; the
// handlers complete it on every path (also on failure and cancellation).
using PlaybackCompletion = utils::SharedCompletion<bool>;

// A song the song store resolved by its ISRC.
struct IsrcSong {
    QString isrc;
    apple::SongPtr song;
};

// A song's rating changed somewhere in the app.
struct UpdateRatingSong {
    QString id;
    std::optional<QString> isrc;
    utils::RatingType rating = utils::RatingType::unrated;
};

// Where a play-songs request came from, when it matters to its handler:
// the restore of the saved queue at start, a state taken from a shared
// session, or a tap in the current-play queue (also the replay after a
// failed start).
enum class FromPlayState {
    cacheLoad,
    ws,
    current
};

// The base of every current-play event. `applyAsync` keeps the bloc's
// bookkeeping of running handlers around the event's own `handleAsync`, and
// ends quietly when the event's playback operation was cancelled.
class CurrentPlayEvent : public bloc::QvBlocEvent<CurrentPlayBloc, CurrentPlayState> {
public:
    QCoro::Task<void> applyAsync(CurrentPlayBloc &bloc,
                                 bloc::Emitter<CurrentPlayState> emitter) final;

protected:
    virtual QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                          bloc::Emitter<CurrentPlayState> emitter) = 0;
};

// An event whose handling belongs to a later stage of playback (transport,
// ratings, native sync, stations, endless play, shared sessions). Until that
// stage lands it is accepted, ordered and counted like every other event,
// and handled as a no-op (its completion, if any, is completed).
class PendingCurrentPlayEvent : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class PlaySongsCurrentPlayEvent final : public CurrentPlayEvent {
public:
    // The song to start from.
    apple::SongPtr song;
    // The queue to play; the handler never changes it.
    CurrentPlayModel currentPlayModel{std::nullopt};
    // None for any screen that plays a list.
    std::optional<FromPlayState> sourceOfEvent;
    // What a shared session or a replay hands over.
    std::optional<services::common::PlayerStateType> initialPlayerStateType;
    std::optional<double> initialPlaybackPosition;
    std::optional<qint64> initialTimestamp;
    std::optional<qint64> initialWsEpoch;
    std::optional<QString> initialSharedTrackInstanceId;
    // Used instead of the "shuffle" setting when given.
    std::optional<services::common::ShuffleState> initialShuffleState;
    // Keep the queue's own order: no shuffle, rotation by the model's
    // current index, no filtering before the native call.
    bool preserveQueueOrder = false;
    std::shared_ptr<services::common::PlaybackOperation> operation;
    // Completed when the handler ends; with the error when it fails.
    std::optional<PlaybackCompletion> completed;

    [[nodiscard]] QString toString() const override;

    // Runs the handler inside another event's handler (a retry), emitting
    // through that handler's emitter.
    QCoro::Task<void> runInside(CurrentPlayBloc &bloc, bloc::Emitter<CurrentPlayState> emitter) {
        return handleAsync(bloc, std::move(emitter));
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class RequestPlaybackCurrentPlayEvent final : public CurrentPlayEvent {
public:
    RequestPlaybackCurrentPlayEvent(services::common::PlayerStateType state, int sequence,
                                    PlaybackCompletion completer)
        : playerState(state), sequence(sequence), completer(std::move(completer)) {}

    services::common::PlayerStateType playerState;
    int sequence;
    PlaybackCompletion completer;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class ReconcileInterruptedPlaybackCurrentPlayEvent final : public CurrentPlayEvent {
public:
    std::optional<CurrentPlayViewModel> before;
    std::optional<PlaybackCompletion> completer;
    std::function<bool()> isStillWanted;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class RetryNativePlaybackCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class ForwardCurrentPlayEvent final : public CurrentPlayEvent {
public:
    apple::SongPtr song;
    std::optional<int> transportGeneration;
    std::optional<int> projectionGeneration;
    std::optional<QString> playbackEntryId;

    // Runs the plain forward inside another event's handler (a dislike).
    QCoro::Task<void> runInside(CurrentPlayBloc &bloc, bloc::Emitter<CurrentPlayState> emitter) {
        return handleAsync(bloc, std::move(emitter));
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class PreviousCurrentPlayEvent final : public CurrentPlayEvent {
public:
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("PreviousCurrentEvent");
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class RefreshNativeCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class CheckCurrentSongCanPlayCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class ShuffleCurrentPlayEvent final : public CurrentPlayEvent {
public:
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("ShuffleCurrentEvent");
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class RepeatCurrentPlayEvent final : public CurrentPlayEvent {
public:
    [[nodiscard]] QString toString() const override { return QStringLiteral("RepeatCurrentEvent"); }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// The player's repeat mode was set outside this bloc (a shared session's
// command carried out on the host): the view takes it over without asking
// the player again.
class NativeRepeatChangedCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit NativeRepeatChangedCurrentPlayEvent(RepeatState repeat) : repeat(repeat) {}
    RepeatState repeat;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("NativeRepeatChangedEvent");
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SetHowPlayCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SetHowPlayCurrentPlayEvent(bool show) : show(show) {}
    bool show;
    [[nodiscard]] QString toString() const override { return QStringLiteral("SetHowPlayEvent"); }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class RotateEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class DislikeSongCurrentPlayEvent final : public CurrentPlayEvent {
public:
    DislikeSongCurrentPlayEvent() = default;
    // Takes the song's id, catalogue id and ISRC key now.
    explicit DislikeSongCurrentPlayEvent(apple::SongPtr disliked, bool alsoArtist = false);

    apple::SongPtr song;
    QString id;
    QString catalogId;
    std::optional<QString> isrcKey;
    bool alsoArtist = false;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;

private:
    QCoro::Task<bool> dislikeStillPlaysAsync(CurrentPlayBloc &bloc);
    static QCoro::Task<void> saveRatingAsync(CurrentPlayBloc *bloc,
                                             std::shared_ptr<const bool> alive, QString id,
                                             QString isrcKey, apple::SongPtr song, bool alsoArtist);
};

class DislikeSaveFailedCurrentPlayEvent final : public CurrentPlayEvent {
public:
    std::exception_ptr error;
    QString stackTrace;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SetCurrentSongRatingCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SetCurrentSongRatingCurrentPlayEvent(utils::RatingType rating) : rating(rating) {}
    utils::RatingType rating;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SyncSongRatingCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SyncSongRatingCurrentPlayEvent(UpdateRatingSong update) : update(std::move(update)) {}
    UpdateRatingSong update;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class HydrateCurrentSongRatingCurrentPlayEvent final : public CurrentPlayEvent {
public:
    utils::RatingType rating = utils::RatingType::unrated;
    std::optional<QString> sharedTrackInstanceId;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class RefreshArtistCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit RefreshArtistCurrentPlayEvent(std::optional<QString> artistId = std::nullopt)
        : artistId(std::move(artistId)) {}
    std::optional<QString> artistId;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SyncNativeCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SyncNativeCurrentPlayEvent(services::common::NowPlayingItem item)
        : item(std::move(item)) {}
    services::common::NowPlayingItem item;
    // Where the player was, when the item came with a player event: the
    // sync then asks the host for neither position nor duration.
    std::optional<services::common::NativePositionReport> report;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class NativeSongLoadedCurrentPlayEvent final : public CurrentPlayEvent {
public:
    services::common::NowPlayingItem item;
    apple::SongPtr song;
    apple::SongPtr placeholder;
    int transportGeneration = 0;
    int projectionGeneration = 0;
    std::exception_ptr error;
    QString stackTrace;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SetPlayerStateTypeCurrentPlayEvent final : public CurrentPlayEvent {
public:
    SetPlayerStateTypeCurrentPlayEvent(services::common::PlayerStateType state,
                                       std::optional<int> commandGeneration)
        : playerState(state), commandGeneration(commandGeneration) {}
    // The origin of a state the shared session sent.
    [[nodiscard]] static QString sessionOrigin() { return QStringLiteral("ws"); }

    services::common::PlayerStateType playerState;
    // sessionOrigin() for a state the shared session sent; none for the
    // host's own.
    std::optional<QString> origin;
    std::optional<int> commandGeneration;
    std::function<bool()> guard;
    // A session's pause or resume: where the session's player stood, in
    // seconds, at `sessionPositionAtMs` (the scheduler's clock). A paused
    // follower is put there; a resuming one starts where the session's
    // player is by then.
    std::optional<double> sessionPosition;
    std::optional<qint64> sessionPositionAtMs;

    // Logs name it without "Play", as the handler's own tag does.
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SetPlayerStateTypeCurrentEvent");
    }

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class PlayStationCurrentPlayEvent final : public CurrentPlayEvent {
public:
    QString stationId;
    QString storefront;
    std::optional<QString> title;
    std::optional<QString> url;
    bool play = true;
    // The projection generation a restore captured; none for a user's play.
    std::optional<int> restoreGeneration;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class ToggleInfinitePlaybackCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class StartInfinitePlaybackCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
class ReplenishQueueCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class CompleteReplenishQueueCurrentPlayEvent final : public CurrentPlayEvent {
public:
    int projectionGeneration = 0;
    // The queue index of the batch's first song.
    int start = 0;
    // One per queue song from `start`; none for a song without an id.
    std::vector<std::optional<QString>> sourceIds;
    std::optional<services::common::NativeQueueAppendResult> result;
    std::exception_ptr error;
    QString stackTrace;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// One committed state of a shared session, for the bloc of the device that
// follows it (current_play_shared_session.cpp).
class SyncWsPlayEvent final : public CurrentPlayEvent {
public:
    CurrentPlayViewModel model;
    // Asked at the start and after every wait; false ends the handler.
    std::function<bool()> isCurrent;
    // Where the events this handler raises go; this bloc when empty.
    std::function<void(std::shared_ptr<CurrentPlayEvent>)> raise;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;

private:
    [[nodiscard]] bool stillCurrent() const;
    void add(CurrentPlayBloc &bloc, std::shared_ptr<CurrentPlayEvent> event) const;
    QCoro::Task<void> applyPlayerChangesAsync(CurrentPlayBloc &bloc, CurrentPlayViewModel previous,
                                              CurrentPlayViewModel target);
    // A song change the player makes itself: `move` places in the queue,
    // `nativeMove` of them still to make on the player.
    QCoro::Task<void> fastSongChangeAsync(CurrentPlayBloc &bloc,
                                          bloc::Emitter<CurrentPlayState> emitter,
                                          CurrentPlayViewModel previous,
                                          CurrentPlayViewModel target, int move, int nativeMove);
    // After a native move: the player on another song than `target`'s is
    // given that song directly, once.
    QCoro::Task<void> checkNativeLandingAsync(CurrentPlayBloc &bloc, CurrentPlayViewModel target);
};

// A seek on the position slider while this device only steers the session.
class SetRemotePlaybackPositionCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SetRemotePlaybackPositionCurrentPlayEvent(double seconds) : seconds(seconds) {}
    double seconds;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Catalogue songs found for placeholders of a shared queue.
class HydrateSharedQueueCurrentPlayEvent final : public CurrentPlayEvent {
public:
    // The placeholder objects when the lookup started (compared by identity).
    std::vector<apple::SongPtr> targets;
    std::vector<apple::SongPtr> resolved;
    std::function<bool()> isCurrent;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class SyncQueueCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SyncQueueCurrentPlayEvent(QHash<QString, IsrcSong> loaded)
        : loaded(std::move(loaded)) {}
    QHash<QString, IsrcSong> loaded;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

} // namespace lirva::app::playback
