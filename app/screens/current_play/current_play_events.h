/*
 * Declares the events that drive the current-play bloc, each a small bag of data with a handler.
 * The bloc runs them through CurrentPlayEvent::applyAsync, which calls the protected handleAsync
 * of the concrete type. Events derived from PendingCurrentPlayEvent inherit its no-op, while those
 * derived directly from CurrentPlayEvent declare a handler of their own. Work that outlives one
 * event is tied back to it by generation numbers, sequences and guards carried as fields, which a
 * handler compares with the bloc's present values before it changes anything.
 */
#pragma once

#include "app/apple/song/song.h"
#include "app/screens/current_play/current_play_model.h"
#include "app/screens/current_play/current_play_view_model.h"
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
// A declaration is enough, as the operation is held through a shared pointer here; code that calls
// into it needs the full type.
class PlaybackOperation;
}

namespace lirva::app::screens::current_play {

// Used here only as a template argument and by reference, so the bloc's own header isn't needed by
// users of the events.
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

// Where a play-songs request came from, when it matters to its handler.
enum class FromPlayState {
    cacheLoad,
    sharedSession,
    retry
};

// The base of every current-play event. `applyAsync` keeps the bloc's
// bookkeeping of running handlers around the event's own `handleAsync`, and
// ends quietly when the event's playback operation was cancelled.
class CurrentPlayEvent : public bloc::QvBlocEvent<CurrentPlayBloc, CurrentPlayState> {
public:
    // Final, so no event can step around the handler bookkeeping or the quiet end on cancellation;
    // subclasses put their work in handleAsync.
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

// Puts a new queue into the state. The handler copies the model, and the player state and position
// where given, over the current view model, and drops an earlier error and the loading flag.
class PlaySongsCurrentPlayEvent final : public CurrentPlayEvent {
public:
    apple::SongPtr song;
    // Starts as a model without songs, so whoever creates the event must assign the queue; the
    // handler stores it as it is.
    CurrentPlayModel model{std::nullopt};
    std::optional<FromPlayState> origin;
    std::optional<services::common::PlayerStateType> initialPlayerState;
    // In seconds, like the view model's playbackPosition that it replaces; none keeps the present
    // position.
    std::optional<double> position;
    std::optional<qint64> timestamp;
    std::optional<qint64> wsEpoch;
    std::optional<QString> sharedTrackInstanceId;
    std::optional<services::common::ShuffleState> initialShuffleState;
    bool keepQueueOrder = false;
    // May be null for work that can't be cancelled. Otherwise the handler checks it before it
    // touches the state.
    std::shared_ptr<services::common::PlaybackOperation> operation;
    std::optional<PlaybackCompletion> completer;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Asks for a player state on behalf of a caller that waits on the completer. The completer is
// mandatory here, unlike in the other events, so the constructor takes it.
class RequestPlaybackCurrentPlayEvent final : public CurrentPlayEvent {
public:
    RequestPlaybackCurrentPlayEvent(services::common::PlayerStateType state, int sequence,
                                    PlaybackCompletion completer)
        : playerState(state), sequence(sequence), completer(std::move(completer)) {}

    services::common::PlayerStateType playerState;
    // Compared with the bloc's playbackRequestSequence when the handler runs; on a mismatch the
    // request is outdated and only completes.
    int sequence;
    PlaybackCompletion completer;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Overrides the inherited no-op just to hold the completion, which the base class can't see.
class ReconcileInterruptedPlaybackCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    std::optional<CurrentPlayViewModel> before;
    std::optional<PlaybackCompletion> completer;
    std::function<bool()> isStillWanted;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

class RetryNativePlaybackCurrentPlayEvent final : public PendingCurrentPlayEvent {};

// Queued by the delayed auto-skip of native sync when the current song can't play. That code fills
// in the song, the two generations and the entry id it captured when it scheduled the skip, so the
// event says exactly which playback it was meant for.
class ForwardCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    apple::SongPtr song;
    std::optional<int> transportGeneration;
    std::optional<int> projectionGeneration;
    std::optional<QString> playbackEntryId;
};

class PreviousCurrentPlayEvent final : public PendingCurrentPlayEvent {};
class RefreshNativeCurrentPlayEvent final : public PendingCurrentPlayEvent {};
class CheckCurrentSongCanPlayCurrentPlayEvent final : public PendingCurrentPlayEvent {};
class ShuffleCurrentPlayEvent final : public PendingCurrentPlayEvent {};
class RepeatCurrentPlayEvent final : public PendingCurrentPlayEvent {};

class SetHowPlayCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit SetHowPlayCurrentPlayEvent(bool show) : show(show) {}
    bool show;
};

class RotateEvent final : public PendingCurrentPlayEvent {};

class DislikeSongCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    apple::SongPtr song;
    QString id;
    QString catalogId;
    std::optional<QString> isrcKey;
    bool alsoArtist = false;
};

class DislikeSaveFailedCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    std::exception_ptr error;
    QString stackTrace;
};

class SetCurrentSongRatingCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit SetCurrentSongRatingCurrentPlayEvent(utils::RatingType rating) : rating(rating) {}
    utils::RatingType rating;
};

class SyncSongRatingCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit SyncSongRatingCurrentPlayEvent(UpdateRatingSong update) : update(std::move(update)) {}
    UpdateRatingSong update;
};

class HydrateCurrentSongRatingCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    utils::RatingType rating = utils::RatingType::unrated;
    std::optional<QString> sharedTrackInstanceId;
};

class RefreshArtistCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit RefreshArtistCurrentPlayEvent(std::optional<QString> artistId = std::nullopt)
        : artistId(std::move(artistId)) {}
    std::optional<QString> artistId;
};

// Carries one report of what the host's player is on. Its handler compares the item with the
// queue, then updates the state, skips the song, or starts a background load whose result returns
// as NativeSongLoadedCurrentPlayEvent.
class SyncNativeCurrentPlayEvent final : public CurrentPlayEvent {
public:
    explicit SyncNativeCurrentPlayEvent(services::common::NowPlayingItem item)
        : item(std::move(item)) {}
    services::common::NowPlayingItem item;

    [[nodiscard]] QString toString() const override;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Brings back the result of resolving a song that the queue lacked or held incompletely. The
// background load sets either the song or the error, not both, and the handler treats a missing
// song as a failure as well.
class NativeSongLoadedCurrentPlayEvent final : public CurrentPlayEvent {
public:
    services::common::NowPlayingItem item;
    apple::SongPtr song;
    // The queue's own entry for the reported item when the load began, or null if there was none.
    // On a station it is passed to the history together with the resolved song.
    apple::SongPtr placeholder;
    // Both generations as they were when the load started. The handler drops the result if either
    // has moved on in the bloc, since it then belongs to an earlier playback.
    int transportGeneration = 0;
    int projectionGeneration = 0;
    std::exception_ptr error;
    QString stackTrace;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Records a player state, and for the shared session also applies it to the local player. An event
// without an origin counts as a report from the host and is ignored in more situations than a
// tagged one.
class SetPlayerStateTypeCurrentPlayEvent final : public CurrentPlayEvent {
public:
    SetPlayerStateTypeCurrentPlayEvent(services::common::PlayerStateType state,
                                       std::optional<int> commandGeneration)
        : playerState(state), commandGeneration(commandGeneration) {}
    services::common::PlayerStateType playerState;
    // "ws" for a state the shared session sent; none for the host's own.
    std::optional<QString> origin;
    // None skips the check; otherwise the event is dropped unless this still equals the bloc's
    // playbackCommandGeneration.
    std::optional<int> commandGeneration;
    // Asked once, before anything else in the handler; false drops the event. An empty function
    // means no condition.
    std::function<bool()> guard;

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
// Queued after the host's player stopped because the queue had run out, when infinite playback is
// on.
class StartInfinitePlaybackCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};
// Queued by native sync when too few loaded songs remain from the current one onwards.
class ReplenishQueueCurrentPlayEvent final : public CurrentPlayEvent {
protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &bloc,
                                  bloc::Emitter<CurrentPlayState> emitter) override;
};

// Reports how one batch of queue songs was appended. With start 20 and three sourceIds, the batch
// covers the queue songs at 20, 21 and 22; a song without an id keeps its place as an empty entry
// so the positions still line up.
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

class SyncWsPlayEvent final : public PendingCurrentPlayEvent {
public:
    std::optional<CurrentPlayViewModel> hostModel;
    std::function<bool()> isStillWanted;
};

class SetRemotePlaybackPositionCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit SetRemotePlaybackPositionCurrentPlayEvent(double seconds) : seconds(seconds) {}
    double seconds;
};

class HydrateSharedQueueCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    std::vector<apple::SongPtr> songs;
    std::function<bool()> isStillWanted;
};

class SyncQueueCurrentPlayEvent final : public PendingCurrentPlayEvent {
public:
    explicit SyncQueueCurrentPlayEvent(QHash<QString, IsrcSong> loaded)
        : loaded(std::move(loaded)) {}
    QHash<QString, IsrcSong> loaded;

    [[nodiscard]] QString toString() const override;
};

} // namespace lirva::app::screens::current_play
