// Mirroring a shared session in current play: committed session states
// (SyncWsPlayEvent), seeks on the slider while only steering the session,
// catalogue songs for shared-queue placeholders, and songs resolved by ISRC
// for the local queue with a small top-up of the system player's queue.
#include "app/playback/current_play_shared_session.h"

#include "app/apple/song/song_queue_rules.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "toolkit/value.h"
#include "utils/dynamic_casts.h"
#include "utils/logger.h"

#include <QtCore/QSet>

#include <cmath>

namespace lirva::app::playback {

namespace {

using services::common::AudioService;
using QvStateChangesOf = bloc::QvStateChanges<CurrentPlayViewModel>;

// Without a session link, a follower corrects only drift it can hear.
constexpr double kSharedSessionLooseDrift = 3.0;
// Never seek this close to the end: the next song would start twice.
constexpr double kSharedSessionEndGuard = 2.0;
// A snapshot older than this is not advanced: the session clock is stale.
constexpr qint64 kSharedSessionMaxLatencyMs = 60'000;
// A native move of more songs than this is slower than a reload.
constexpr int kSharedSessionFastMoves = 3;
// A player this close to its song's end (seconds) reaches the next one itself.
constexpr double kSharedSessionOwnAdvance = 1.0;
constexpr int kSharedSessionTopUp = 5;

QString sharedSessionKeyText(const std::optional<QString> &key) {
    return key.value_or(QStringLiteral("null"));
}

QString sharedSessionNumber(double value) {
    return QString::number(value, 'g', 12);
}

// The diagnostic lines go to the debug console, not to the bloc's logger.
void sharedSessionPrint(const CurrentPlayBloc &bloc, const QString &line) {
    const CurrentPlayManager *manager = bloc.deps().manager;
    if (manager != nullptr && manager->debugPrint) {
        manager->debugPrint(line);
    } else {
        // Through the bloc's logger, with its time and level like every
        // other line, not printed bare.
        bloc.logger().i(line, QStringLiteral("CurrentPlaySharedSession"));
    }
}

bool sharedSessionHasLink(const CurrentPlayBloc &bloc) {
    return bloc.deps().manager != nullptr && bloc.deps().manager->activeShareLink().has_value();
}

apple::SongPtr sharedSessionCurrentSong(const CurrentPlayViewModel &model) {
    return model.currentPlayModel ? model.currentPlayModel->currentSong() : nullptr;
}

std::optional<QString> sharedSessionSongKey(const apple::SongPtr &song) {
    return song ? song->isrcKey() : std::nullopt;
}

std::optional<QString> sharedSessionCatalogId(const apple::SongPtr &song) {
    return song ? song->catalogueKey() : std::nullopt;
}

bool sharedSessionNotBlank(const std::optional<QString> &text) {
    return text && !text->trimmed().isEmpty();
}

// The native queue failed to start: the state carries an error while a song
// is still loading.
bool sharedSessionHasNativeQueueFailure(const CurrentPlayState &state) {
    return state.error() != nullptr && state.data() && state.data()->loadingSongCatalogId;
}

template <typename E, std::size_t N>
std::optional<E> sharedSessionEnum(const toolkit::Value &value, const E (&values)[N]) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const qint64 index = value.get<qint64>();
        if (index >= 0 && index < static_cast<qint64>(N)) {
            return values[index];
        }
    } else if (value.is_string()) {
        const QString name = toolkit::toQString(value.get<std::string>());
        for (const E candidate : values) {
            if (services::common::valueName(candidate).compare(name, Qt::CaseInsensitive) == 0) {
                return candidate;
            }
        }
    }
    qWarning().noquote() << "Cast as exception: no enum value for"
                         << toolkit::toQString(value.dump());
    return std::nullopt;
}

std::shared_ptr<PlaySongsCurrentPlayEvent> sharedSessionReload(const CurrentPlayBloc &bloc,
                                                               const CurrentPlayViewModel &target) {
    auto play = std::make_shared<PlaySongsCurrentPlayEvent>();
    play->song = sharedSessionCurrentSong(target);
    play->currentPlayModel = *target.currentPlayModel;
    play->sourceOfEvent = FromPlayState::ws;
    play->initialPlayerStateType = target.playerStateType;
    play->initialPlaybackPosition = target.playbackPosition;
    play->initialTimestamp = target.timestamp;
    play->initialWsEpoch = target.wsEpoch;
    play->initialSharedTrackInstanceId = target.sharedTrackInstanceId;
    play->initialShuffleState = target.shuffleState;
    play->preserveQueueOrder = sharedSessionHasLink(bloc);
    return play;
}

// Within this many seconds of a song's start, the player and the session
// are at the same start of it.
constexpr double kSharedSessionFreshStart = 3.0;
// Within a song's first seconds a follower this far off the session's
// anchor is put there once: the host's anchor once its own clip runs (a
// slow load) is later than the press's it followed, and left alone below
// the drift threshold it would play that far ahead until the next song. A
// seek then is one more start of the song, not one in the middle of it.
constexpr double kSharedSessionStartBound = 0.040;

// Where the session `target` is by now: a playing one has moved on since
// its timestamp (a stale clock adds nothing).
double sharedSessionPositionNow(const CurrentPlayBloc &bloc, const CurrentPlayViewModel &target) {
    double position = target.playbackPosition.value_or(0.0);
    if (target.playerStateType == PlayerStateType::play && target.timestamp) {
        const qint64 elapsed = bloc.scheduler().nowMs() - *target.timestamp;
        if (elapsed >= 1 && elapsed < kSharedSessionMaxLatencyMs) {
            position += static_cast<double>(elapsed) / 1000.0;
        }
    }
    return position;
}

// The user's own repeat mode back on the player once the session is left,
// and on the view, which showed the session's.
QCoro::Task<void> sharedSessionGiveBackRepeat(AudioService *audio,
                                              std::shared_ptr<const bool> alive,
                                              CurrentPlayBloc *bloc, RepeatState user) {
    try {
        co_await audio->setRepeat(user);
    } catch (const std::exception &error) {
        if (*alive) {
            sharedSessionPrint(*bloc, QStringLiteral("[SyncWs] Own repeat mode not restored: ") +
                                          QString::fromUtf8(error.what()));
        }
        co_return;
    }
    if (*alive && !bloc->isClosing()) {
        bloc->add(std::make_shared<NativeRepeatChangedCurrentPlayEvent>(user));
    }
}

// A follower's player takes the session's repeat mode, so that at the
// list's end it goes round to the first song as the host's does (its queue
// is the whole list then) instead of stopping there and waiting for a new
// queue. The user's own mode is kept for when the session is left.
QCoro::Task<void> sharedSessionTakeRepeat(CurrentPlayBloc &bloc,
                                          const CurrentPlayViewModel &target) {
    CurrentPlayManager *manager = bloc.deps().manager;
    AudioService *audio = bloc.deps().audio;
    if (manager == nullptr || audio == nullptr || !sharedSessionHasLink(bloc) ||
        manager->hostsSharedSession() || bloc.isRemoteControlMode() || !target.repeatState ||
        !target.currentPlayModel || target.isStationPlayback() ||
        manager->sessionRepeat() == target.repeatState) {
        co_return;
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    try {
        std::optional<RepeatState> user = manager->userRepeat();
        if (!user) {
            user = co_await audio->getRepeatMode();
            if (!*alive) {
                co_return;
            }
        }
        co_await audio->setRepeat(*target.repeatState);
        if (!*alive) {
            co_return;
        }
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] The session's repeat mode on the "
                                                "player: ") +
                                     services::common::toString(*target.repeatState) +
                                     QStringLiteral(" (own: ") + services::common::toString(*user) +
                                     QLatin1Char(')'));
        CurrentPlayBloc *owner = &bloc;
        manager->noteSessionRepeat(
            *user, *target.repeatState, [audio, alive, owner](RepeatState mode) {
                return sharedSessionGiveBackRepeat(audio, alive, owner, mode);
            });
    } catch (const std::exception &error) {
        if (*alive) {
            sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Session repeat mode not set: ") +
                                         QString::fromUtf8(error.what()));
        }
    }
}

} // namespace

bool nowPlayingMatchesSong(const std::optional<services::common::NowPlayingItem> &item,
                           const apple::SongPtr &song) {
    if (!item || !song) {
        return false;
    }
    const QString itemId = item->id.value_or(QString()).trimmed();
    const std::optional<QString> catalogId = song->catalogueKey();
    if (!itemId.isEmpty() && catalogId && itemId == catalogId->trimmed()) {
        return true;
    }
    const std::optional<QString> itemKey = currentPlayIsrcKey(item->isrc);
    if (itemKey && itemKey == song->isrcKey()) {
        return true;
    }
    const QString title = item->title.value_or(QString()).trimmed().toLower();
    if (title.isEmpty()) {
        return false;
    }
    const auto &attributes = song->attributes;
    const QString name =
        attributes && attributes->name ? attributes->name->trimmed().toLower() : QString();
    if (title != name) {
        return false;
    }
    const QString artist = item->artist.value_or(QString()).trimmed().toLower();
    if (artist.isEmpty()) {
        return true;
    }
    return attributes && attributes->artistName &&
           artist == attributes->artistName->trimmed().toLower();
}

bool sharedSessionIsSamePlaylist(const std::optional<CurrentPlayModel> &previous,
                                 const std::optional<CurrentPlayModel> &target) {
    if (!previous || !target) {
        return false;
    }
    if (previous->sourceId() && previous->sourceId() == target->sourceId()) {
        return true;
    }
    if (!previous->songs() || !target->songs() ||
        previous->songs()->size() != target->songs()->size()) {
        return false;
    }
    for (const apple::SongPtr &song : *previous->songs()) {
        const std::optional<QString> key = sharedSessionSongKey(song);
        if (!key || !target->songsByIsrc().contains(*key)) {
            return false;
        }
    }
    return true;
}

int sharedSessionRelativeIndex(const std::optional<CurrentPlayModel> &previous,
                               const std::optional<CurrentPlayModel> &target) {
    if (!previous || !target) {
        return 0;
    }
    const std::optional<QString> key = sharedSessionSongKey(target->currentSong());
    if (!key || !previous->indexByIsrc().contains(*key)) {
        return 0;
    }
    return previous->indexByIsrc().value(*key) - previous->current().value_or(0);
}

CurrentPlayViewModel CurrentPlayViewModel::fromWsMap(const toolkit::Value &map,
                                                     const std::optional<QString> &storefront,
                                                     std::shared_ptr<const ElapsedClock> clock) {
    using utils::DynamicCasts;
    static constexpr RepeatState kRepeats[] = {RepeatState::none, RepeatState::one,
                                               RepeatState::all};
    static constexpr ShuffleState kShuffles[] = {ShuffleState::none, ShuffleState::shuffle};
    static constexpr PlayerStateType kStates[] = {PlayerStateType::none, PlayerStateType::play,
                                                  PlayerStateType::pause, PlayerStateType::stop};
    const auto field = [&map](const char *key) -> const toolkit::Value & {
        return DynamicCasts::field(map, key);
    };
    CurrentPlayViewModel model;
    model.showControlPanel = DynamicCasts::asBool(field("showControlPanel"));
    if (const toolkit::Value *item = DynamicCasts::asMap(field("nowPlayingItem"))) {
        model.nowPlayingItem = NowPlayingItem::fromMap(*item);
    }
    const toolkit::Value &queue = field("currentPlayModel");
    if (!queue.is_null()) {
        model.currentPlayModel =
            CurrentPlayModel::fromDtoMap(DynamicCasts::asrMap(queue), storefront, true);
    }
    model.repeatState = sharedSessionEnum(field("repeatState"), kRepeats);
    model.shuffleState = sharedSessionEnum(field("shuffleState"), kShuffles);
    model.playerStateType = sharedSessionEnum(field("playerStateType"), kStates);
    model.playbackPosition = DynamicCasts::asDouble(field("playbackPosition"));
    model.timestamp = DynamicCasts::asInt(field("timestamp"));
    model.remoteElapsedClock = std::move(clock);
    model.wsEpoch = DynamicCasts::asInt(field("epoch"));
    if (const auto skipped = DynamicCasts::asInt(field("stationSearchSkippedCount"))) {
        model.stationSearchSkippedCount = static_cast<int>(*skipped);
    }
    model.sharedTrackInstanceId = DynamicCasts::asString(field("sharedTrackInstanceId"));
    model.loadingSongCatalogId = DynamicCasts::asString(field("loadingSongCatalogId"));
    model.stationId = DynamicCasts::asString(field("stationId"));
    model.stationTitle = DynamicCasts::asString(field("stationTitle"));
    return model;
}

// SyncWsPlayEvent.

QString SyncWsPlayEvent::toString() const {
    return QStringLiteral("SyncWsPlayEvent ") + model.toString();
}

bool SyncWsPlayEvent::stillCurrent() const {
    return !isCurrent || isCurrent();
}

void SyncWsPlayEvent::add(CurrentPlayBloc &bloc, std::shared_ptr<CurrentPlayEvent> event) const {
    if (raise) {
        raise(std::move(event));
    } else {
        bloc.add(std::move(event));
    }
}

QCoro::Task<void> SyncWsPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                               bloc::Emitter<CurrentPlayState> emitter) {
    if (!stillCurrent()) {
        co_return;
    }
    std::optional<CurrentPlayState> state = emitter.state();
    if (!state) {
        co_return;
    }
    const bool remote = bloc.isRemoteControlMode();
    // The bloc may be closed and gone while the player answers.
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    AudioService *audio = bloc.deps().audio;
    co_await sharedSessionTakeRepeat(bloc, model);
    if (!*alive || !stillCurrent()) {
        co_return;
    }
    state = emitter.state();
    if (!state) {
        co_return;
    }
    CurrentPlayViewModel previous = state->data().value_or(CurrentPlayViewModel{});

    // A share-link follower that plays here is compared with what its own
    // player plays, not only with its model: while this device only steered
    // the session, the model mirrored the host's song and state, and the
    // player stayed paused on the song it had, or never had one.
    std::optional<services::common::NowPlayingItem> native;
    bool nativeRead = false;
    // The player is on another song than the model's, or on none while the
    // session plays.
    bool playerOff = false;
    // The model plays, the player does not.
    bool playerStill = false;
    if (sharedSessionHasLink(bloc) && !remote && audio != nullptr && previous.currentPlayModel &&
        !previous.loadingSongCatalogId) {
        try {
            native = co_await audio->nowPlayingAsync();
            if (!*alive || !stillCurrent()) {
                co_return;
            }
            nativeRead = true;
            const bool playsHere = previous.playerStateType == PlayerStateType::play;
            const bool wanted = model.playerStateType == PlayerStateType::play;
            if (playsHere || (!native && wanted)) {
                const PlayerStateType playing = co_await audio->currentPlayerStateAsync();
                if (!*alive || !stillCurrent()) {
                    co_return;
                }
                if (!native && wanted &&
                    (playing == PlayerStateType::stop || playing == PlayerStateType::none)) {
                    playerOff = true;
                } else if (playsHere && playing != PlayerStateType::play) {
                    // From here on the player's own state is the one to change.
                    previous.playerStateType = playing;
                    playerStill = true;
                }
            }
        } catch (const std::exception &error) {
            if (!*alive) {
                co_return;
            }
            sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Native player not read: ") +
                                         QString::fromUtf8(error.what()));
        }
        const apple::SongPtr song = sharedSessionCurrentSong(previous);
        playerOff = playerOff || (native && native->id && !native->id->trimmed().isEmpty() &&
                                  song && !nowPlayingMatchesSong(native, song));
        // A player that went on to the next song by itself in the last
        // seconds of the session's playing song stays there: the session
        // gets there too, and a move back would play that end twice.
        const CurrentPlayModel &queue = *previous.currentPlayModel;
        if (playerOff && native && native->id && song && song->attributes &&
            song->attributes->durationInMillis && model.playbackPosition &&
            model.playerStateType == PlayerStateType::play &&
            queue.indexByCatalogId().value(native->id->trimmed(), -1) ==
                queue.current().value_or(0) + 1) {
            double sessionAt = *model.playbackPosition;
            if (model.timestamp) {
                const qint64 elapsed = bloc.scheduler().nowMs() - *model.timestamp;
                if (elapsed >= 1 && elapsed < kSharedSessionMaxLatencyMs) {
                    sessionAt += static_cast<double>(elapsed) / 1000.0;
                }
            }
            const double length = static_cast<double>(*song->attributes->durationInMillis) / 1000.0;
            if (length - sessionAt < kSharedSessionEndGuard) {
                sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Native player went on to the "
                                                        "next song by itself: ") +
                                             native->id->trimmed());
                playerOff = false;
            }
        }
    }

    if (state->data() && *state->data() == model && !playerOff && !playerStill) {
        if (remote && state->isLoading() && model.currentPlayModel) {
            emitter(state->copyWithoutError(previous, false));
        }
        co_return;
    }

    // A snapshot without a queue moves only the player: the local queue stays.
    CurrentPlayViewModel target = model;
    if (!model.currentPlayModel && previous.currentPlayModel) {
        CurrentPlayViewModel::Changes changes;
        changes.playbackPosition = model.playbackPosition;
        changes.timestamp = model.timestamp;
        changes.wsEpoch = model.wsEpoch;
        changes.playerStateType = model.playerStateType;
        target = previous.copyWith(changes, bloc.scheduler());
    }
    if (!target.currentPlayModel) {
        co_return;
    }

    const apple::SongPtr previousSong = sharedSessionCurrentSong(previous);
    const std::optional<QString> previousKey = sharedSessionSongKey(previousSong);
    const std::optional<QString> targetKey = sharedSessionSongKey(sharedSessionCurrentSong(target));
    // A repeated track of the shared queue has the same ISRC but another
    // instance: that is a song change too.
    const bool songChanged = previous.sharedTrackInstanceId && target.sharedTrackInstanceId
                                 ? previous.sharedTrackInstanceId != target.sharedTrackInstanceId
                                 : previousKey != targetKey;

    if (songChanged && remote) {
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Silent Control song change: ") +
                                     sharedSessionKeyText(previousKey) + QStringLiteral(" -> ") +
                                     sharedSessionKeyText(targetKey));
        CurrentPlayViewModel::Changes changes;
        changes.clearLoadingSongCatalogId = true;
        changes.clearPendingSeekPosition = true;
        emitter(state->copyWithoutError(target.copyWith(changes, bloc.scheduler()), false));
        if (bloc.deps().playback.sliderChanged) {
            bloc.deps().playback.sliderChanged();
        }
        co_return;
    }

    // The player on another song than the model's is moved to the session's
    // one as a song change is, also when the model already shows that song.
    if (songChanged || playerOff) {
        if (sharedSessionIsSamePlaylist(previous.currentPlayModel, target.currentPlayModel)) {
            std::optional<services::common::NowPlayingItem> item = native;
            if (audio != nullptr && !nativeRead) {
                item = co_await audio->nowPlayingAsync();
            }
            if (!*alive || !stillCurrent()) {
                co_return;
            }
            const std::optional<QString> expected = sharedSessionCatalogId(previousSong);
            const bool matches = nowPlayingMatchesSong(item, previousSong);
            const int move =
                sharedSessionRelativeIndex(previous.currentPlayModel, target.currentPlayModel);
            const bool link = sharedSessionHasLink(bloc);
            // Where the player really is, counted from the session's new
            // song: a follower's player moves on by itself at a song's end,
            // so it may already be there, or one song off.
            int nativeMove = matches ? move : 0;
            bool nativeKnown = matches;
            // The session's song is the model's own when only the player is
            // off; else it is `move` places from it (none: not in the list).
            if (link && !matches && (move != 0 || !songChanged) && item && item->id) {
                const CurrentPlayModel &queue = *previous.currentPlayModel;
                const QString id = item->id->trimmed();
                if (queue.indexByCatalogId().contains(id)) {
                    nativeMove =
                        queue.current().value_or(0) + move - queue.indexByCatalogId().value(id);
                    nativeKnown = true;
                }
            }
            // A share-link follower's player found elsewhere in the list is
            // said by the move below.
            if (!matches && !(link && nativeKnown)) {
                sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Native out of sync: expected=") +
                                             sharedSessionKeyText(expected) +
                                             QStringLiteral(", got=") +
                                             sharedSessionKeyText(item ? item->id : std::nullopt));
            }
            const bool nearby =
                (move != 0 || !songChanged) && std::abs(nativeMove) <= kSharedSessionFastMoves;
            // Without a session link the player must be on the song the
            // follower left; a share-link follower also moves from wherever
            // its player is in the same list, and never reloads the queue for
            // a move its player can make.
            if (nearby && nativeKnown && (link || matches) && audio != nullptr) {
                co_await fastSongChangeAsync(bloc, emitter, previous, target, move, nativeMove);
                co_return;
            }
            // The player went on to the next song at its clip's end before
            // the session's snapshot of that song came, and the native sync
            // moved the model there with the instance of the song before:
            // the session's new instance of the song the player has just
            // started is no change to make. A song the player is well into
            // is played again from the session's position, as before.
            if (link && songChanged && move == 0 && matches && previousKey &&
                previousKey == targetKey && audio != nullptr &&
                sharedSessionPositionNow(bloc, target) < kSharedSessionFreshStart) {
                const double nativeAt = co_await audio->currentPlaybackPositionAsync();
                if (!*alive || !stillCurrent()) {
                    co_return;
                }
                if (std::isfinite(nativeAt) && nativeAt < kSharedSessionFreshStart) {
                    co_await fastSongChangeAsync(bloc, emitter, previous, target, 0, 0);
                    co_return;
                }
            }
            if (nativeKnown && move == 0 && songChanged) {
                sharedSessionPrint(bloc, QStringLiteral("[SyncWs] New song has no other place in "
                                                        "the local queue, using slow path"));
            } else if (nativeKnown) {
                sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Jump too large (") +
                                             QString::number(nativeMove) +
                                             QStringLiteral("), using slow path"));
            }
        }
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Slow song change (full reload): ") +
                                     sharedSessionKeyText(previousKey) + QStringLiteral(" -> ") +
                                     sharedSessionKeyText(targetKey));
        add(bloc, sharedSessionReload(bloc, target));
        co_return;
    }

    // The same song.
    if (remote || (!previous.loadingSongCatalogId && !sharedSessionHasNativeQueueFailure(*state))) {
        emitter(state->copyWithoutError(target, state->isLoading() && !remote));
        if (remote && bloc.deps().playback.sliderChanged) {
            bloc.deps().playback.sliderChanged();
        }
        co_await applyPlayerChangesAsync(bloc, previous, target);
        co_return;
    }
    // A load is still on its way (or failed): it finishes first, and the
    // native sync seeks to the pending position afterwards.
    CurrentPlayViewModel::Changes changes;
    changes.loadingSongCatalogId = previous.loadingSongCatalogId;
    changes.loadingSongStartedAt = previous.loadingSongStartedAt;
    changes.loadedSongsCount = previous.loadedSongsCount;
    changes.pendingSeekPosition =
        target.playbackPosition ? target.playbackPosition : previous.pendingSeekPosition;
    changes.pendingSeekAtMs = target.playbackPosition ? target.timestamp : previous.pendingSeekAtMs;
    QvStateChangesOf kept;
    kept.data = target.copyWith(changes, bloc.scheduler());
    emitter(state->copy(std::move(kept)));
}

QCoro::Task<void> SyncWsPlayEvent::fastSongChangeAsync(CurrentPlayBloc &bloc,
                                                       bloc::Emitter<CurrentPlayState> emitter,
                                                       CurrentPlayViewModel previous,
                                                       CurrentPlayViewModel target, int move,
                                                       int nativeMove) {
    AudioService *audio = bloc.deps().audio;
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const bool link = sharedSessionHasLink(bloc);
    const QString keys =
        sharedSessionKeyText(sharedSessionSongKey(sharedSessionCurrentSong(previous))) +
        QStringLiteral(" -> ") +
        sharedSessionKeyText(sharedSessionSongKey(sharedSessionCurrentSong(target)));
    // A player within a second of its song's end moves on by itself: a
    // forward now would skip the session's song as well.
    bool byItself = false;
    if (nativeMove == 1 && link) {
        const double position = co_await audio->currentPlaybackPositionAsync();
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        const double duration = co_await audio->currentTrackDurationAsync();
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        byItself = std::isfinite(position) && duration > 0.0 &&
                   duration - position < kSharedSessionOwnAdvance;
        if (!byItself) {
            // Its song was read before its position: a clip that ended in
            // between gave the next song's start, and the player is on the
            // session's new song already.
            const std::optional<services::common::NowPlayingItem> now =
                co_await audio->nowPlayingAsync();
            if (!*alive || !stillCurrent()) {
                co_return;
            }
            if (nowPlayingMatchesSong(now, sharedSessionCurrentSong(target))) {
                nativeMove = 0;
            }
        }
    }
    if (nativeMove == 0) {
        sharedSessionPrint(
            bloc, QStringLiteral("[SyncWs] Native player already on the new song: ") + keys);
    } else if (byItself) {
        sharedSessionPrint(
            bloc, QStringLiteral("[SyncWs] Native player reaches the new song by itself: ") + keys);
    } else {
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Fast song change via goTo(") +
                                     QString::number(nativeMove) + QStringLiteral("): ") + keys);
    }
    std::optional<CurrentPlayState> state = emitter.state();
    if (!state) {
        co_return;
    }
    const CurrentPlayViewModel now = state->data().value_or(previous);
    CurrentPlayViewModel::Changes changes;
    if (now.currentPlayModel) {
        CurrentPlayModel::Changes moved;
        moved.current = now.currentPlayModel->current().value_or(0) + move;
        changes.currentPlayModel = now.currentPlayModel->copyWith(std::move(moved));
    }
    changes.playerStateType = target.playerStateType;
    changes.playbackPosition = target.playbackPosition;
    changes.timestamp = target.timestamp;
    changes.wsEpoch = target.wsEpoch;
    if (link) {
        // The next snapshot of this song is then the same song, not a change.
        changes.sharedTrackInstanceId = target.sharedTrackInstanceId;
    }
    if (nativeMove == 0) {
        // Nothing to wait for: the same song from here on, drift included.
        changes.clearLoadingSongCatalogId = true;
        changes.clearPendingSeekPosition = true;
        const CurrentPlayViewModel arrived = now.copyWith(changes, bloc.scheduler());
        emitter(state->copyWithoutError(arrived));
        // What the player itself did when this apply began (`previous` has
        // it): a paused player on the right song is started too.
        CurrentPlayViewModel before = now;
        before.playerStateType = previous.playerStateType;
        co_await applyPlayerChangesAsync(bloc, before, arrived);
        co_return;
    }
    changes.loadingSongCatalogId = sharedSessionCatalogId(sharedSessionCurrentSong(target));
    changes.pendingSeekPosition = target.playbackPosition;
    changes.pendingSeekAtMs = target.timestamp;
    emitter(state->copyWithoutError(now.copyWith(changes, bloc.scheduler())));
    if (byItself) {
        co_return;
    }
    try {
        if (nativeMove == 1) {
            sharedSessionPrint(bloc,
                               QStringLiteral("[SyncWs] Using forwardAsync (safer than goTo)"));
            co_await audio->forwardAsync();
        } else if (nativeMove == -1) {
            sharedSessionPrint(bloc,
                               QStringLiteral("[SyncWs] Using previousAsync (safer than goTo)"));
            co_await audio->previousAsync();
        } else {
            co_await audio->goToAsync(nativeMove);
        }
        if (target.playerStateType == PlayerStateType::play) {
            co_await audio->resumeAsync();
        } else if (link) {
            // The host's player starts playing again when a forward finds
            // it stopped: a session that does not play stays silent here.
            co_await audio->pauseAsync();
        }
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        if (link) {
            co_await checkNativeLandingAsync(bloc, target);
        }
    } catch (const std::exception &error) {
        if (!*alive) {
            co_return;
        }
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] Fast switch failed: ") +
                                     QString::fromUtf8(error.what()) +
                                     QStringLiteral(" - reverting to slow reload"));
        add(bloc, sharedSessionReload(bloc, target));
    }
}

// Where a native move left the player. It may be on another song than the
// session's: its clip ended while it was moved, and it had gone on by itself
// before the move went one further; or the moves were counted in the
// session's list while the player's queue is the list from the song this
// device joined on (a play starts the queue at its first id), and a move
// across that queue's end left it elsewhere. Every later snapshot would
// count from the wrong song. Said once, with where it landed, and mended: a
// jump from there when the session's song is a few places away in the list,
// and only when that does not reach it either, the session's song loaded
// directly, once, with the queue starting there.
QCoro::Task<void> SyncWsPlayEvent::checkNativeLandingAsync(CurrentPlayBloc &bloc,
                                                           CurrentPlayViewModel target) {
    AudioService *audio = bloc.deps().audio;
    const apple::SongPtr wanted = sharedSessionCurrentSong(target);
    if (audio == nullptr || !wanted || !target.currentPlayModel) {
        co_return;
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const std::optional<services::common::NowPlayingItem> landed =
        co_await audio->nowPlayingAsync();
    if (!*alive || !stillCurrent()) {
        co_return;
    }
    if (!landed || !landed->id || landed->id->trimmed().isEmpty() ||
        nowPlayingMatchesSong(landed, wanted)) {
        co_return;
    }
    const QString landedId = landed->id->trimmed();
    const CurrentPlayModel &list = *target.currentPlayModel;
    const int landedAt = list.indexByCatalogId().value(landedId, -1);
    const int wantedAt = list.current().value_or(-1);
    const int jump = wantedAt - landedAt;
    const QString where = QStringLiteral("[SyncWs] Native move landed on ") + landedId +
                          QStringLiteral(", not on the session's ") +
                          sharedSessionKeyText(wanted->catalogueKey());
    if (landedAt < 0 || wantedAt < 0 || jump == 0 || std::abs(jump) > kSharedSessionFastMoves) {
        sharedSessionPrint(bloc, where + QStringLiteral(" (the player's queue is not in the list's "
                                                        "order): loading it directly"));
        add(bloc, sharedSessionReload(bloc, target));
        co_return;
    }
    sharedSessionPrint(bloc, where +
                                 QStringLiteral(" (the player went on by itself meanwhile, or "
                                                "its queue is not in the list's order): "
                                                "jumping ") +
                                 QString::number(jump) + QStringLiteral(" from there"));
    bool reached = false;
    try {
        if (jump == 1) {
            co_await audio->forwardAsync();
        } else if (jump == -1) {
            co_await audio->previousAsync();
        } else {
            co_await audio->goToAsync(jump);
        }
        if (target.playerStateType == PlayerStateType::play) {
            co_await audio->resumeAsync();
        }
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        const std::optional<services::common::NowPlayingItem> after =
            co_await audio->nowPlayingAsync();
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        reached = nowPlayingMatchesSong(after, wanted);
    } catch (const std::exception &error) {
        if (!*alive) {
            co_return;
        }
        sharedSessionPrint(bloc, QStringLiteral("[SyncWs] The jump failed: ") +
                                     QString::fromUtf8(error.what()));
    }
    if (reached) {
        co_return;
    }
    sharedSessionPrint(bloc, QStringLiteral("[SyncWs] The jump did not reach the session's song: "
                                            "loading it directly"));
    add(bloc, sharedSessionReload(bloc, target));
}

QCoro::Task<void> SyncWsPlayEvent::applyPlayerChangesAsync(CurrentPlayBloc &bloc,
                                                           CurrentPlayViewModel previous,
                                                           CurrentPlayViewModel target) {
    if (bloc.isRemoteControlMode() || !stillCurrent()) {
        co_return;
    }
    if (target.playerStateType && target.playerStateType != previous.playerStateType) {
        sharedSessionPrint(bloc, QStringLiteral("SyncWs: playerStateType changed to ") +
                                     services::common::toString(*target.playerStateType));
        auto stateEvent = std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(
            *target.playerStateType, std::nullopt);
        stateEvent->origin = SetPlayerStateTypeCurrentPlayEvent::sessionOrigin();
        stateEvent->guard = isCurrent;
        // Between pause and play the session's position goes with the
        // change of state: the player stops or starts right there.
        const auto isPlayOrPause = [](const std::optional<PlayerStateType> &state) {
            return state == PlayerStateType::play || state == PlayerStateType::pause;
        };
        const bool positioned = sharedSessionHasLink(bloc) && target.playbackPosition &&
                                isPlayOrPause(target.playerStateType) &&
                                isPlayOrPause(previous.playerStateType);
        if (positioned) {
            stateEvent->sessionPosition = *target.playbackPosition;
            stateEvent->sessionPositionAtMs = target.timestamp;
        }
        add(bloc, std::move(stateEvent));
        if (positioned) {
            co_return;
        }
    }
    AudioService *audio = bloc.deps().audio;
    if (!target.playbackPosition || audio == nullptr) {
        co_return;
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const double native = co_await audio->currentPlaybackPositionAsync();
    if (!*alive || !stillCurrent() || !std::isfinite(native)) {
        co_return;
    }
    double position = *target.playbackPosition;
    if (target.playerStateType == PlayerStateType::play && target.timestamp) {
        const qint64 elapsed = bloc.scheduler().nowMs() - *target.timestamp;
        if (elapsed >= 1 && elapsed < kSharedSessionMaxLatencyMs) {
            const double adjusted = position + static_cast<double>(elapsed) / 1000.0;
            sharedSessionPrint(
                bloc, QStringLiteral("SyncWs: Latency compensation: ") + QString::number(elapsed) +
                          QStringLiteral("ms, adjusted: ") + sharedSessionNumber(position) +
                          QStringLiteral(" -> ") + sharedSessionNumber(adjusted));
            position = adjusted;
        }
    }
    const double difference = std::abs(position - native);
    bool correct = sharedSessionHasLink(bloc)
                       ? bloc.deps().manager->shouldCorrectSharedDrift(difference)
                       : difference > kSharedSessionLooseDrift;
    // Only a later anchor of the song instance the player already follows:
    // the first one of a new instance finds the player where its own start
    // put it, as before.
    if (!correct && sharedSessionHasLink(bloc) && target.playerStateType == PlayerStateType::play &&
        position < kSharedSessionFreshStart && difference > kSharedSessionStartBound &&
        target.timestamp && target.sharedTrackInstanceId &&
        previous.sharedTrackInstanceId == target.sharedTrackInstanceId) {
        const QString anchor = target.sharedTrackInstanceId.value_or(QString()) + QLatin1Char(':') +
                               QString::number(target.wsEpoch.value_or(-1)) + QLatin1Char(':') +
                               QString::number(*target.timestamp);
        correct = bloc.deps().manager->takeSongStartAlignment(anchor);
        if (correct) {
            sharedSessionPrint(bloc, QStringLiteral("SyncWs: The song's start as the session "
                                                    "anchors it now, ") +
                                         sharedSessionNumber(difference) +
                                         QStringLiteral(" s from the player"));
        }
    }
    if (!correct) {
        co_return;
    }
    const double duration = co_await audio->currentTrackDurationAsync();
    if (!*alive || !stillCurrent()) {
        co_return;
    }
    if (duration > 0.0 && position > duration - kSharedSessionEndGuard) {
        sharedSessionPrint(bloc, QStringLiteral("SyncWs: Ignored seek near end of song (target: ") +
                                     sharedSessionNumber(position) +
                                     QStringLiteral(", duration: ") +
                                     sharedSessionNumber(duration) + QLatin1Char(')'));
        co_return;
    }
    if (const apple::SongPtr song = sharedSessionCurrentSong(target)) {
        const std::optional<services::common::NowPlayingItem> item =
            co_await audio->nowPlayingAsync();
        if (!*alive || !stillCurrent()) {
            co_return;
        }
        if (item && item->id && !nowPlayingMatchesSong(item, song)) {
            sharedSessionPrint(bloc, QStringLiteral("SyncWs: Skip seek, native nowPlaying ") +
                                         *item->id + QStringLiteral(" != expected ") +
                                         sharedSessionKeyText(song->catalogueKey()));
            co_return;
        }
    }
    sharedSessionPrint(bloc, QStringLiteral("SyncWs: Seeking to position ") +
                                 sharedSessionNumber(position) + QStringLiteral(" (diff: ") +
                                 sharedSessionNumber(difference) + QLatin1Char(')'));
    co_await audio->seekToAsync(position);
    if (!*alive || !stillCurrent() || target.playerStateType != PlayerStateType::play) {
        co_return;
    }
    const PlayerStateType playing = co_await audio->currentPlayerStateAsync();
    if (*alive && stillCurrent() && playing != PlayerStateType::play) {
        co_await audio->resumeAsync();
    }
}

// SetRemotePlaybackPositionCurrentPlayEvent.

QCoro::Task<void>
SetRemotePlaybackPositionCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                       bloc::Emitter<CurrentPlayState> emitter) {
    const std::optional<CurrentPlayState> state = emitter.state();
    if (!bloc.isRemoteControlMode() || !state || !state->data()) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.playbackPosition = seconds;
    changes.timestamp = bloc.scheduler().nowMs();
    changes.resetRemoteElapsedClock = true;
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    emitter(state->copyWithoutError(state->data()->copyWith(changes, bloc.scheduler()), false));
}

// HydrateSharedQueueCurrentPlayEvent.

QCoro::Task<void>
HydrateSharedQueueCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                bloc::Emitter<CurrentPlayState> emitter) {
    const std::optional<CurrentPlayState> state = emitter.state();
    if (!isCurrent || !isCurrent() || !state || !state->data() ||
        !state->data()->currentPlayModel || !state->data()->currentPlayModel->songs()) {
        co_return;
    }
    QHash<QString, apple::SongPtr> byKey;
    for (const apple::SongPtr &song : resolved) {
        if (!song || !song->loaded() || !song->attributes || !song->attributes->durationInMillis ||
            !song->attributes->playParams || song->loadedIsrc == apple::LoadedState::unavailable ||
            !sharedSessionNotBlank(song->catalogueKey())) {
            continue;
        }
        if (const std::optional<QString> key = song->isrcKey()) {
            byKey.insert(*key, song);
        }
    }
    QSet<const apple::Song *> wanted;
    for (const apple::SongPtr &target : targets) {
        wanted.insert(target.get());
    }
    const CurrentPlayModel &queue = *state->data()->currentPlayModel;
    std::vector<apple::SongPtr> songs;
    songs.reserve(queue.songs()->size());
    bool matched = false;
    for (const apple::SongPtr &song : *queue.songs()) {
        const std::optional<QString> key = sharedSessionSongKey(song);
        if (!song || !wanted.contains(song.get()) || !key || !byKey.contains(*key)) {
            songs.push_back(song);
            continue;
        }
        matched = true;
        if (sharedSessionNotBlank(song->catalogueKey()) || sharedSessionNotBlank(song->id)) {
            songs.push_back(song);
            continue;
        }
        const apple::SongPtr &found = byKey.value(*key);
        auto replacement = std::make_shared<apple::Song>();
        replacement->id = found->id;
        replacement->type = found->type;
        replacement->href = found->href;
        replacement->relationships = found->relationships;
        replacement->userStoreFront = found->userStoreFront;
        replacement->currentStoreFront = found->currentStoreFront;
        replacement->loadedIsrc = found->loadedIsrc;
        replacement->attributes = found->attributes;
        if (song->attributes && song->attributes->rating) {
            replacement->attributes->rating = song->attributes->rating;
        }
        songs.push_back(std::move(replacement));
    }
    if (!matched) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    CurrentPlayModel::Changes hydrated;
    hydrated.songs = std::move(songs);
    changes.currentPlayModel = queue.copyWith(std::move(hydrated));
    emitter(state->copyWithoutError(state->data()->copyWith(changes, bloc.scheduler())));
}

// SyncQueueCurrentPlayEvent.

QCoro::Task<void> SyncQueueCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                         bloc::Emitter<CurrentPlayState> emitter) {
    const std::optional<CurrentPlayState> state = emitter.state();
    if (!state || !state->data() || loaded.isEmpty() || bloc.isRemoteControlMode()) {
        co_return;
    }
    const CurrentPlayViewModel &model = *state->data();
    if (!model.currentPlayModel || !model.currentPlayModel->songs() ||
        model.currentPlayModel->songs()->empty()) {
        co_return;
    }
    const CurrentPlayModel &queue = *model.currentPlayModel;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        const IsrcSong &entry = it.value();
        if (!entry.song || entry.isrc.isEmpty()) {
            continue;
        }
        const QString key = entry.isrc.trimmed().toUpper();
        if (key.isEmpty()) {
            continue;
        }
        const apple::SongPtr placeholder = queue.songsByIsrc().value(key);
        if (placeholder && bloc.deps().fillSong) {
            bloc.deps().fillSong(placeholder, entry.song);
        }
    }
    AudioService *audio = bloc.deps().audio;
    if (model.loadedSongsCount || audio == nullptr) {
        co_return;
    }
    const std::vector<QString> &window = audio->queueWindow().ids();
    if (window.empty()) {
        co_return;
    }
    const QString last = window.back();
    const std::vector<apple::SongPtr> &songs = *queue.songs();
    if (!queue.indexByCatalogId().contains(last)) {
        co_return;
    }
    const int index = queue.indexByCatalogId().value(last);
    if (index < 0 || index >= static_cast<int>(songs.size())) {
        co_return;
    }
    const QSet<QString> queued(window.begin(), window.end());
    const bool allLoved = apple::SongQueueRules::allLoved(songs);
    std::vector<QString> ids;
    int taken = 0;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < songs.size(); ++i) {
        const apple::SongPtr &song = songs[i];
        if (!song) {
            continue;
        }
        const std::optional<QString> catalogId = song->catalogueKey();
        if ((catalogId && queued.contains(*catalogId)) ||
            song->loadedIsrc == apple::LoadedState::unavailable) {
            continue;
        }
        // The system player's queue stays in the user's own storefront.
        if (!song->currentStoreFront || song->currentStoreFront != song->userStoreFront ||
            !song->id) {
            break;
        }
        // Without the listening filters nothing is known to be allowed.
        const auto &canPlay = bloc.deps().continuity.canPlaySong;
        const bool playable = canPlay && canPlay(song, allLoved, false);
        if (!playable) {
            continue;
        }
        ++taken;
        if (catalogId) {
            ids.push_back(*catalogId);
        }
        if (taken >= kSharedSessionTopUp) {
            break;
        }
    }
    if (!ids.empty()) {
        co_await audio->addPlayBatchAsync(std::move(ids));
    }
}

} // namespace lirva::app::playback
