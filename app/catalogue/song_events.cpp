/*
 * Applies the events a SongBloc adds, each turning a change in the song store or a finished load
 * into a new state. The song can change between adding an event and applying it, so each handler
 * except the play one compares the event with the bloc's present song again and emits nothing when
 * it no longer fits. A rating swaps in a copy of the song, while a lookup for an unresolved song
 * and an unavailability mark change the object in place.
 */
#include "app/apple/common/isrc_key.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_bloc.h"

namespace lirva::app::catalogue {

namespace {

// The state's data holds exactly this song object.
bool songEventsShows(const SongBloc &bloc, const apple::SongPtr &song) {
    // Compares pointers, not ids: an equal song in another object doesn't count, and neither does
    // a state without data.
    const auto &data = bloc.state().data();
    return data && data->song == song;
}

} // namespace

QCoro::Task<void> SyncSongEvent::applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) {
    const apple::SongPtr song = bloc.song();
    if (song && songRatingMatchesSong(update, *song) && song->attributes) {
        // The shown song is someone's published song: it stays as it is, and
        // the bloc shows a rated copy from now on.
        apple::SongPtr rated = song->withRating(update.rating);
        // The copy goes into the bloc and the state alike; were only the state changed,
        // songEventsShows would fail and later lookups would be ignored.
        bloc.replaceWithRated(rated);
        emitter(bloc.state().copyWithoutError(SongViewModel{std::move(rated)}));
    }
    co_return;
}

QString SyncSongEvent::toString() const {
    return QStringLiteral("SyncSongEvent ") + update.songId.value_or(QStringLiteral("null")) +
           QLatin1Char(' ') + QString::number(update.rating);
}

QCoro::Task<void> SyncPlaySongEvent::applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) {
    // No song data is passed, because the shown song stays the same; the event's own song serves
    // only toString.
    emitter(bloc.state().copyWithoutError());
    co_return;
}

QString SyncPlaySongEvent::toString() const {
    const QString null = QStringLiteral("null");
    if (!song) {
        return QStringLiteral("SyncPlaySongEvent null,null null");
    }
    return QStringLiteral("SyncPlaySongEvent ") + song->id.value_or(null) + QLatin1Char(',') +
           song->isrcKey().value_or(null) + QLatin1Char(' ') +
           (song->attributes && song->attributes->name ? *song->attributes->name : null);
}

QCoro::Task<void> UpdateVersionSongEvent::applyAsync(SongBloc &bloc,
                                                     bloc::Emitter<SongState> emitter) {
    // Identity again: after setSong or a new rating the event holds the old object and is dropped.
    if (song && song == bloc.song()) {
        emitter(bloc.state().copyWithoutError(SongViewModel{song}));
    }
    co_return;
}

QCoro::Task<void> SyncArtistSongEvent::applyAsync(SongBloc &bloc,
                                                  bloc::Emitter<SongState> emitter) {
    if (bloc.song() && songRatingMatchesArtist(update, *bloc.song())) {
        emitter(bloc.state().copyWithoutError());
    }
    co_return;
}

QString SyncArtistSongEvent::toString() const {
    return QStringLiteral("SyncArtistSongEvent ") + update.songId.value_or(QStringLiteral("null"));
}

QCoro::Task<void> LoadedSongEvent::applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) {
    const apple::SongPtr song = bloc.song();
    if (!isrcSong || !song) {
        co_return;
    }
    const std::optional<QString> key = apple::isrcKey(isrcSong->isrc);
    if (!key || key != song->isrcKey() || !songEventsShows(bloc, song)) {
        co_return;
    }
    // A song marked unloaded, or whose loaded() is false, is filled in place, so its pointer stays
    // and the bloc and the state still share it.
    if (song->loadedIsrc == apple::LoadedState::unload || !song->loaded()) {
        QHash<QString, IsrcSong> results;
        results.insert(*key, *isrcSong);
        songProvider.fillCachedSong(song, results);
        emitter(bloc.state().copyWithoutError(SongViewModel{song}));
        co_return;
    }
    // Resolved meanwhile: show the lookup's song.
    if (isrcSong->song) {
        emitter(bloc.state().copyWithoutError(SongViewModel{isrcSong->song}));
    }
}

QString LoadedSongEvent::toString() const {
    return QStringLiteral("LoadedSongEvent isrc=") +
           (isrcSong ? apple::isrcKey(isrcSong->isrc).value_or(QStringLiteral("null"))
                     : QStringLiteral("null"));
}

QCoro::Task<void> UnavailableSongEvent::applyAsync(SongBloc &bloc,
                                                   bloc::Emitter<SongState> emitter) {
    const apple::SongPtr song = bloc.song();
    if (song && apple::isrcKey(isrc) == song->isrcKey() && songEventsShows(bloc, song)) {
        // Marks the shared object itself, so the state needs no new data. songNeedsLoad stays true
        // for such a song, so a later loadDataSong looks it up again.
        song->setLoadedIsrc(apple::LoadedState::unavailable);
        emitter(bloc.state().copyWithoutError());
    }
    co_return;
}

} // namespace lirva::app::catalogue
