// The native start of a play and the restore of the saved queue at start.
#include "app/playback/current_play_errors.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_play_songs_run.h"
#include "app/services/common/audio_service.h"

namespace lirva::app::playback {

namespace {

// Hands the songs of a play to the device's audio service and brings a saved queue back into the
// view model. The restore orders the songs, asks the player what it holds and picks the index to
// resume at; unless the player is already playing, it then begins a projection and loads the songs
// rotated to that index, and publishes the result last. Both steps share one PlaySongsRun, whose
// check() is repeated after awaits so that a cancelled operation goes no further. The helper below
// only feeds a log line; it keeps no song out of the queue.
bool playSongsNativeCantPlay(const apple::SongPtr &song) {
    return !song->attributes || !song->attributes->durationInMillis ||
           !song->attributes->playParams || song->loadedIsrc == apple::LoadedState::unavailable;
}

} // namespace

// Starts the ordered songs natively; the number of entries the native queue
// took. A non-empty queue without one id the player knows is an error the
// user sees, never a queue that claims to play.
QCoro::Task<int> playSongsNativeAsync(PlaySongsRun *run, std::vector<apple::SongPtr> songs,
                                      bool play) {
    run->check();
    if (songs.empty()) {
        co_return 0;
    }
    if (run->remote) {
        run->log().i(QStringLiteral("Skip native playback: Silent Control mode"), playSongsTag());
        co_return 0;
    }
    std::vector<apple::SongPtr> native = songs;
    // With preserveQueueOrder the songs are neither filtered nor rotated, so the caller's order
    // reaches the player apart from songs without an id.
    if (!run->event.preserveQueueOrder) {
        native = currentPlayGoodSongs(run->rules(), native);
        const auto storefront =
            run->bloc.deps().storefront ? run->bloc.deps().storefront() : std::nullopt;
        // Testing s->currentStoreFront first keeps two missing storefronts from counting as a
        // match. If C is the first match in A, B, C, D, the queue becomes C, D, A, B; without a
        // match the order stays.
        const auto first = std::find_if(native.begin(), native.end(), [&storefront](const auto &s) {
            return s && s->currentStoreFront && s->currentStoreFront == storefront &&
                   s->id.has_value() && s->loadedIsrc != apple::LoadedState::unavailable;
        });
        if (first != native.end()) {
            std::rotate(native.begin(), first, native.end());
        }
    }
    // The two vectors run in parallel: entry i of both is the same song, and a song without a
    // catalog id goes into neither.
    std::vector<QString> ids;
    std::vector<apple::SongPtr> idSongs;
    for (const auto &song : native) {
        if (const auto id = currentPlayCatalogId(song)) {
            ids.push_back(*id);
            idSongs.push_back(song);
        }
    }
    if (ids.empty()) {
        run->log().w(QStringLiteral("No playable songs found"), playSongsTag());
        throw CurrentPlayStateError(QStringLiteral("No playable songs found"));
    }
    // This refers into idSongs, which is moved into playAsync below, so it may only be read before
    // that call.
    const auto &head = idSongs.front();
    const bool hasPlayParams = head->attributes && head->attributes->playParams;
    run->log().i(
        QStringLiteral("First native song: id=") + ids.front() +
            QStringLiteral(", hasPlayParams=") +
            (hasPlayParams ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(", cantPlay=") +
            (playSongsNativeCantPlay(head) ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(", storefrontMatches=") +
            (head->canUseSongId() ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(", playParamsIdMatches=") +
            (hasPlayParams && head->attributes->playParams->id == ids.front()
                 ? QStringLiteral("true")
                 : QStringLiteral("false")),
        playSongsTag());
    auto *audio = run->audio();
    if (!audio) {
        co_return 0;
    }
    const int loaded =
        co_await audio->playAsync(std::move(ids), std::move(idSongs), run->event.operation, play);
    co_return loaded;
}

void playSongsBeginProjection(PlaySongsRun *run) {
    // NativeSongLoadedCurrentPlayEvent drops a result whose projection generation is no longer the
    // current one, so this has to run before the new queue is loaded.
    const int generation = run->bloc.beginNativeQueueProjection();
    run->log().i(QStringLiteral("Native queue projection started: ") + QString::number(generation),
                 playSongsTag());
}

// The restore of the saved queue at start.
QCoro::Task<void> playSongsRestoreAsync(PlaySongsRun *run) {
    const auto &event = run->event;
    auto songs = event.currentPlayModel.copySongs();
    if (!event.preserveQueueOrder && run->shuffle == ShuffleState::shuffle && run->rules()) {
        songs = run->rules()->shuffle(std::move(songs));
    }
    auto *audio = run->audio();
    std::optional<NowPlayingItem> item;
    if (audio) {
        item = co_await audio->nowPlayingAsync();
        run->check();
    }
    // The saved song stays current unless the player holds another song of
    // the queue: a restart resumes where the user was, not at the top.
    int resumeIndex = event.currentPlayModel.current().value_or(0);
    // The saved index counts in the saved order, so it means nothing after a shuffle. An empty
    // list also ends up at 0.
    if (resumeIndex < 0 || resumeIndex >= static_cast<int>(songs.size()) ||
        (!event.preserveQueueOrder && run->shuffle == ShuffleState::shuffle)) {
        resumeIndex = 0;
    }
    if (item && item->id) {
        QHash<QString, int> byId;
        for (int i = 0; i < static_cast<int>(songs.size()); ++i) {
            if (const auto id = currentPlayCatalogId(songs[static_cast<std::size_t>(i)])) {
                // insert replaces an earlier entry, so for the ids a, b, a the key a leads to
                // index 2.
                byId.insert(*id, i);
            }
        }
        if (const auto found = byId.constFind(*item->id); found != byId.constEnd()) {
            // Copied out before songs is moved into the sort. The held song comes to the front,
            // hence index 0 afterwards.
            const auto start = songs[static_cast<std::size_t>(*found)];
            if (run->rules()) {
                songs = co_await run->rules()->sortSongsAudioAsync(std::move(songs), start);
                run->check();
            } else {
                songs = playSongsRotate(std::move(songs), *found);
            }
            resumeIndex = 0;
        }
    }
    PlayerStateType playerState = PlayerStateType::none;
    if (audio) {
        playerState = co_await audio->currentPlayerStateAsync();
        run->check();
    }
    bool autoPlay = true;
    if (auto *settings = run->bloc.deps().playback.settings) {
        autoPlay = co_await settings->autoPlayAsync();
        run->check();
    }
    // A player that is already playing keeps its queue, and loaded stays empty.
    const bool needsStart = playerState != PlayerStateType::play;
    const bool wantPlay = autoPlay && event.initialPlayerStateType != PlayerStateType::pause;
    std::optional<int> loaded;
    if (needsStart) {
        playSongsBeginProjection(run);
        // Only the player gets the rotated list: for a, b, c and index 1 it receives b, c, a,
        // while the model keeps a, b, c with 1 as current.
        loaded = co_await playSongsNativeAsync(run, playSongsRotate(songs, resumeIndex), wantPlay);
    }
    // Comes after the load, so that the position applies to the queue just handed over.
    if (!run->remote && event.initialPlaybackPosition && audio) {
        co_await audio->seekToAsync(*event.initialPlaybackPosition);
        run->check();
    }
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = wantPlay ? PlayerStateType::play : playerState;
    changes.shuffleState = run->shuffle;
    changes.repeatState = run->repeat;
    changes.currentPlayModel = event.currentPlayModel.copyWith(
        CurrentPlayModel::Changes{resumeIndex, songs, std::nullopt});
    changes.loadedSongsCount = loaded;
    changes.infinitePlayback = run->infinite;
    changes.clearStationPlayback = true;
    run->publishChanges(changes);
}

} // namespace lirva::app::playback
