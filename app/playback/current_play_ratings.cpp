// Dislikes and ratings of the queue's songs and artists. A rating never
// changes a queued song in place: the song is replaced by a rated copy in a
// new queue, so the saved queue and every view see the change.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "utils/spawn.h"

namespace lirva::app::playback {

namespace {

using utils::RatingType;
using utils::RatingTypes;

apple::SongPtr ratingsRatedCopy(const apple::SongPtr &song, qint64 rating) {
    return song->withRating(rating);
}

struct RatingsChange {
    // Empty when no song was replaced; ratingsEmitModel then emits the state without a new queue.
    std::optional<CurrentPlayModel> model;
    // The positions whose song was replaced.
    std::vector<int> changed;
};

// Replaces every queued song `matches` accepts and whose rating differs.
template <typename Matches>
RatingsChange ratingsReplace(const CurrentPlayModel &model, Matches matches, qint64 rating) {
    RatingsChange change;
    // The loop writes only into this list. Songs are swapped one for one, so a position in
    // `changed` means the same entry in the old queue and the new one.
    auto songs = model.copySongs();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto &song = songs[i];
        // Empty slots are passed over. A song without a rating differs from every number, so it is
        // replaced too; one already at -1 is left alone when -1 is asked for again.
        if (!song || !matches(song) || song->rating() == rating) {
            continue;
        }
        // `song` refers to this very slot, so after the assignment it names the rated copy, no
        // longer the song that matched.
        songs[i] = ratingsRatedCopy(song, rating);
        change.changed.push_back(static_cast<int>(i));
    }
    if (!change.changed.empty()) {
        change.model = model.copyWith(CurrentPlayModel::Changes{{}, std::move(songs), {}});
    }
    return change;
}

// Blank text becomes nullopt: " 12 " gives "12", "  " gives nothing. Two missing ids still compare
// as equal, so callers first check that their own id is there.
std::optional<QString> ratingsTrimmed(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

void ratingsEmitModel(bloc::Emitter<CurrentPlayState> &emitter, CurrentPlayBloc &bloc,
                      const std::optional<CurrentPlayModel> &model, std::optional<bool> isLoading) {
    const auto state = emitter.state();
    if (!state) {
        return;
    }
    // A rating that changed nothing still emits, because the error has to go and `isLoading` has
    // to be passed on; only the queue is left out.
    if (!model || !state->data()) {
        emitter(state->copyWithoutError(std::nullopt, isLoading));
        return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = model;
    emitter(state->copyWithoutError(state->data()->copyWith(changes, bloc.scheduler()), isLoading));
}

// Gives the current song (that very entry, not its other copies) `rating`.
void ratingsRateCurrent(bloc::Emitter<CurrentPlayState> &emitter, CurrentPlayBloc &bloc,
                        const CurrentPlayModel &model, const apple::SongPtr &current,
                        RatingType rating) {
    // Songs are compared by pointer, so another entry with the same ISRC keeps its rating.
    // `current` is captured by reference, which holds because ratingsReplace finishes before this
    // call returns.
    const auto change = ratingsReplace(
        model, [&current](const apple::SongPtr &song) { return song == current; },
        RatingTypes::toNumber(rating));
    ratingsEmitModel(emitter, bloc, change.model, false);
}

} // namespace

// Reads the keys from the member, as `disliked` has been moved from by then. A missing id or
// catalogue key becomes an empty string, which the later steps test for; a missing ISRC key stays
// nullopt.
DislikeSongCurrentPlayEvent::DislikeSongCurrentPlayEvent(apple::SongPtr disliked, bool artist)
    : song(std::move(disliked)), alsoArtist(artist) {
    if (song) {
        id = song->id.value_or(QString());
        catalogId = song->catalogueKey().value_or(QString());
        isrcKey = song->isrcKey();
    }
}

// A skip that ran while this dislike waited its turn may already have moved
// the player on: the queue then still shows the disliked song as current,
// and skipping again would lose a song nobody disliked. The player decides.
QCoro::Task<bool> DislikeSongCurrentPlayEvent::dislikeStillPlaysAsync(CurrentPlayBloc &bloc) {
    // An unknown answer counts as "still plays": without an audio service, or when the player
    // names no item, the dislike skips as usual.
    auto *audio = bloc.deps().audio;
    if (!audio) {
        co_return true;
    }
    const auto item = co_await audio->nowPlayingAsync();
    if (!item || !item->id) {
        co_return true;
    }
    if (!catalogId.isEmpty() && *item->id == catalogId) {
        co_return true;
    }
    // The catalogue id may differ for the same recording, so an equal ISRC key is enough as well.
    const auto itemKey = currentPlayIsrcKey(item->isrc);
    if (itemKey && isrcKey && *itemKey == *isrcKey) {
        co_return true;
    }
    // Reached once the player has named an item that matches neither key, which includes a
    // disliked song with no key to compare.
    bloc.logger().i(QStringLiteral("Dislike without skip: the player already plays ") + *item->id,
                    QStringLiteral("DislikeSongCurrentPlayEvent"));
    co_return false;
}

// Works in a fixed order: decide whether the disliked song is the current one, show the rating,
// skip, start the save, and only then report a failed skip.
QCoro::Task<void>
DislikeSongCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                         bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    const auto &data = state->data();
    // The conditional yields a temporary copy, and this reference keeps it alive to the end of the
    // handler, across the awaits below.
    const auto &model = data ? data->currentPlayModel : std::nullopt;
    const auto current = model ? model->currentSong() : nullptr;
    bool isCurrent = false;
    if (current) {
        const auto currentKey = current->isrcKey();
        // Two known ISRC keys settle the matter alone: if they differ, the song is not current
        // even when the catalogue ids agree. The pointer and then the catalogue id are tried only
        // when a key is missing.
        if (isrcKey && currentKey) {
            isCurrent = *isrcKey == *currentKey;
        } else if (current == song) {
            isCurrent = true;
        } else if (!catalogId.isEmpty()) {
            isCurrent = currentPlayCatalogId(current) == catalogId;
        }
    }

    // Shown at once, before the skip and before the save.
    std::optional<CurrentPlayModel> rated;
    // Rates every entry that matches by pointer, ISRC key or trimmed id, so the other copies of
    // the song in the queue are marked as disliked too, whether or not it is playing.
    if (model) {
        const auto songKey = isrcKey;
        const auto songObject = song;
        const auto songId = ratingsTrimmed(id);
        rated = ratingsReplace(
                    *model,
                    [&songKey, &songObject, &songId](const apple::SongPtr &queued) {
                        return queued == songObject || (songKey && queued->isrcKey() == songKey) ||
                               (songId && ratingsTrimmed(queued->id) == songId);
                    },
                    -1)
                    .model;
    }
    ratingsEmitModel(emitter, bloc, rated, std::nullopt);

    // A failed skip is held back until the save has been started; thrown at once, it would lose
    // the dislike itself.
    std::exception_ptr forwardError;
    if (isCurrent) {
        auto *manager = bloc.deps().manager;
        try {
            if (manager && !manager->shouldAdvanceAfterDislike()) {
                // A plain listener of a session keeps listening.
            } else if (currentPlayRemoteControl(bloc) || currentPlayListeningController(bloc)) {
                // The trimmed values only decide whether there is a key worth sending; the request
                // gets the untrimmed ones.
                const auto isrc = ratingsTrimmed(isrcKey);
                const auto catalogue = ratingsTrimmed(catalogId);
                if ((isrc || catalogue) && manager) {
                    co_await manager->requestRemoteForward(isrcKey, catalogId);
                }
            } else if (co_await dislikeStillPlaysAsync(bloc)) {
                ForwardCurrentPlayEvent forward;
                // Awaited here with the same emitter, so the save below starts only after the skip
                // has ended or thrown.
                co_await forward.runInside(bloc, emitter);
            }
        } catch (...) {
            forwardError = std::current_exception();
        }
    }
    // The save is not awaited, so this handler may end, and the bloc may close, while it still
    // runs. That is why it gets the alive token and its own copies of the values.
    if (!id.isEmpty()) {
        utils::spawn(saveRatingAsync(&bloc, bloc.aliveToken(), id, isrcKey.value_or(QString()),
                                     song, alsoArtist));
    }
    if (forwardError) {
        std::rethrow_exception(forwardError);
    }
}

// The parameters are taken by value because this coroutine can outlive the event that started it.
// After an await, `bloc` may be used only once `alive` has been checked.
QCoro::Task<void> DislikeSongCurrentPlayEvent::saveRatingAsync(CurrentPlayBloc *bloc,
                                                               std::shared_ptr<const bool> alive,
                                                               QString id, QString isrcKey,
                                                               apple::SongPtr song,
                                                               bool alsoArtist) {
    auto *rules = bloc->deps().playback.songs;
    auto *artists = bloc->deps().playback.artists;
    std::exception_ptr failure;
    try {
        // Both saves are created before either is awaited, so they run side by side. If the song's
        // save throws, the artist's is no longer awaited and the first failure is the one kept.
        std::optional<QCoro::Task<void>> songSave;
        std::optional<QCoro::Task<void>> artistSave;
        if (rules) {
            songSave.emplace(rules->setDisLikeAsync(id, isrcKey));
        }
        if (alsoArtist && artists && song) {
            artistSave.emplace(artists->setArtistRating(song, -1));
        }
        if (songSave) {
            co_await std::move(*songSave);
        }
        if (artistSave) {
            co_await std::move(*artistSave);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The token comes first: `bloc` may already be gone, and then even isClosing must not be
    // called.
    if (!*alive || bloc->isClosing()) {
        co_return;
    }
    if (failure) {
        // Nobody awaits this task, so a failure goes back as an event whose handler rethrows it
        // inside the bloc.
        auto failed = std::make_shared<DislikeSaveFailedCurrentPlayEvent>();
        failed->error = failure;
        failed->stackTrace = bloc::stackTraceOf(failure);
        bloc->add(std::move(failed));
    }
    if (alsoArtist) {
        bloc->add(std::make_shared<RefreshArtistCurrentPlayEvent>());
    }
}

QCoro::Task<void>
DislikeSaveFailedCurrentPlayEvent::handleAsync(CurrentPlayBloc & /*bloc*/,
                                               bloc::Emitter<CurrentPlayState> /*emitter*/) {
    if (error) {
        std::rethrow_exception(error);
    }
    co_return;
}

QString SyncSongRatingCurrentPlayEvent::toString() const {
    return QStringLiteral("SyncSongRatingCurrentPlayEvent");
}

QCoro::Task<void>
SyncSongRatingCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                            bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    // The loading state is no rating and must not be written into the queue as a number.
    if (!state || !state->data() || update.rating == RatingType::loadingState) {
        co_return;
    }
    const auto &model = state->data()->currentPlayModel;
    if (!model) {
        co_return;
    }
    const auto updateId = ratingsTrimmed(update.id);
    const auto updateKey = currentPlayIsrcKey(update.isrc);
    const auto matches = [&updateId, &updateKey](const apple::SongPtr &song) {
        return (updateId && ratingsTrimmed(song->id) == updateId) ||
               (updateKey && song->isrcKey() == updateKey);
    };
    const auto songs = model->copySongs();
    // An update for a song that is not queued emits nothing. A queued song that already has the
    // rating still gets past here, and the emit at the end then clears the error and the loading
    // mark.
    if (std::none_of(songs.begin(), songs.end(),
                     [&matches](const auto &s) { return s && matches(s); })) {
        co_return;
    }
    const auto change = ratingsReplace(*model, matches, RatingTypes::toNumber(update.rating));
    if (change.model && model->current()) {
        const int current = *model->current();
        // Only a new rating on the current entry can lead to a skip: with changed positions 0 and
        // 3, a current index of 3 is looked at and 1 is not.
        const bool currentChanged = std::find(change.changed.begin(), change.changed.end(),
                                              current) != change.changed.end();
        auto *rules = bloc.deps().playback.songs;
        auto *manager = bloc.deps().manager;
        // Taken from the new queue, so the check below sees the new rating and not the old one.
        const auto song = change.model->currentSong();
        // The full listening filters here, whatever the session role.
        if (currentChanged && song && rules &&
            !rules->canPlayCurrentSong(song, *change.model->songs()) &&
            (!manager || manager->shouldAdvanceAfterDislike())) {
            bloc.add(std::make_shared<ForwardCurrentPlayEvent>());
        }
    }
    ratingsEmitModel(emitter, bloc, change.model, false);
}

QCoro::Task<void>
SetCurrentSongRatingCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                  bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    const CurrentPlayViewModel *queued = currentPlayQueued(state);
    if (!queued) {
        co_return;
    }
    const auto &model = *queued->currentPlayModel;
    const auto current = model.currentSong();
    if (!current) {
        co_return;
    }
    // Replaces a rating the song already has, unlike the hydrate event below, which only fills in
    // a missing one.
    ratingsRateCurrent(emitter, bloc, model, current, rating);
}

QString HydrateCurrentSongRatingCurrentPlayEvent::toString() const {
    return QStringLiteral("HydrateCurrentSongRatingCurrentPlayEvent ") +
           sharedTrackInstanceId.value_or(QStringLiteral("null")) + QLatin1Char(' ') +
           QString::number(RatingTypes::toNumber(rating));
}

QCoro::Task<void>
HydrateCurrentSongRatingCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                      bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    const CurrentPlayViewModel *queued = currentPlayQueued(state);
    if (!queued) {
        co_return;
    }
    const auto &data = *queued;
    const auto current = data.currentPlayModel->currentSong();
    // The instance id ties the rating to one entry of the shared queue, so an answer that comes
    // after a song change is dropped. A missing id is refused outright, since two missing ones
    // would compare as equal.
    if (!current || !sharedTrackInstanceId || data.sharedTrackInstanceId != sharedTrackInstanceId ||
        current->rating().has_value()) {
        co_return;
    }
    ratingsRateCurrent(emitter, bloc, *data.currentPlayModel, current, rating);
}

QCoro::Task<void>
RefreshArtistCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                           bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    // Emitted before the checks, so an event without an artist id still clears the error and does
    // no more.
    emitter(state->copyWithoutError());
    const auto &data = state->data();
    if (!artistId || !data || !data->currentPlayModel) {
        co_return;
    }
    const auto current = data->currentPlayModel->currentSong();
    auto *artists = bloc.deps().playback.artists;
    auto *manager = bloc.deps().manager;
    // Goes on only if the current song is by this artist, who is now disliked. A song that is
    // itself rated -1 is left out here. `artists` must be tested before artistRating is called on
    // it.
    if (!current || current->artistId() != artistId || current->rating() == -1 || !artists ||
        artists->artistRating(current) != -1 ||
        (manager && !manager->shouldAdvanceAfterDislike())) {
        co_return;
    }
    bloc.scheduleForwardIfCurrentSongCannotPlay(current, currentPlaySongs(*data),
                                                data->nowPlayingItem);
}

} // namespace lirva::app::playback
