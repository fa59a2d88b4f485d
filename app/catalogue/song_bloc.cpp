/*
 * Keeps one shown song current by turning song store signals and its own lookup into events, which
 * the event classes apply to emit new states. The constructor subscribes first and then starts a
 * load if the song needs one; after setSong the caller has to ask for the load. Each load carries
 * the version it started with, and its result is used only while that version still stands.
 * Closing cuts the subscriptions before the bloc itself closes.
 */
#include "app/catalogue/song_bloc.h"

#include "app/apple/common/isrc_key.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "utils/spawn.h"

namespace lirva::app::catalogue {

bool songRatingMatchesSong(const UpdateRatingSong &update, const apple::Song &song) {
    // Ids are compared trimmed, so " 42" matches "42", and a blank id never matches. When the ids
    // differ or one is absent, the ISRC key still decides.
    if (update.songId && song.id && !update.songId->trimmed().isEmpty() &&
        update.songId->trimmed() == song.id->trimmed()) {
        return true;
    }
    const std::optional<QString> key = apple::isrcKey(update.isrc);
    // Two missing keys compare equal as optionals, so without has_value() an update lacking an
    // ISRC would match each song lacking one.
    return key.has_value() && key == song.isrcKey();
}

bool songRatingMatchesArtist(const UpdateRatingSong &update, const apple::Song &song) {
    return update.artistId.has_value() && update.artistId == song.artistId();
}

SongBloc::SongBloc(SongState initialState, SongAccess &songProvider, SongStore &songStore,
                   apple::SongPtr song)
    : QvBloc(std::move(initialState), QStringLiteral("flowSong"))
    , songProvider_(songProvider)
    , songStore_(songStore)
    , song_(std::move(song)) {
    subscriptions_.push_back(
        QObject::connect(&songStore_, &SongStore::songRating, &context_,
                         [this](const UpdateRatingSong &update) { updateSongRating(update); }));
    subscriptions_.push_back(
        QObject::connect(&songStore_, &SongStore::artistRating, &context_,
                         [this](const UpdateRatingSong &update) { updateArtistRating(update); }));
    subscriptions_.push_back(
        QObject::connect(&songStore_, &SongStore::play, &context_,
                         [this](const std::optional<QString> &) { updatePlay(); }));
    subscriptions_.push_back(
        QObject::connect(&songStore_, &SongStore::loaded, &context_,
                         [this](const IsrcSong &result) { onLoaded(result); }));
    subscriptions_.push_back(
        QObject::connect(&songStore_, &SongStore::notAvailable, &context_,
                         [this](const QString &isrc) { onNotAvailable(isrc); }));
    loadDataSong();
}

SongBloc::~SongBloc() {
    *alive_ = false;
}

SongState SongBloc::initialStateFor(const apple::SongPtr &song) {
    if (!song) {
        return SongState(0, false, std::nullopt, {});
    }
    return SongState(0, false, SongViewModel{song}, {});
}

void SongBloc::setSong(apple::SongPtr song) {
    if (song == song_) {
        return;
    }
    song_ = std::move(song);
    ++version_;
}

bool songNeedsLoad(const apple::Song &song) {
    return song.loadedIsrc != apple::LoadedState::loaded || !song.canUseSongId() ||
           !song.loaded() || song.rating() == 100;
}

void SongBloc::loadDataSong() {
    if (!isOpen() || !song_) {
        return;
    }
    // One load per version: a repeated call is ignored while the load runs, but a song set
    // meanwhile starts its own load beside the old one.
    if (loadingVersion_ == version_) {
        return;
    }
    if (!songNeedsLoad(*song_)) {
        return;
    }
    loadingVersion_ = version_;
    utils::spawn(loadAsync(song_, version_));
}

QCoro::Task<void> SongBloc::loadAsync(apple::SongPtr song, int version) {
    // Copied into the coroutine frame before the first suspension: after the await `this` may be
    // destroyed, so the flag has to be read before any member.
    const std::shared_ptr<bool> alive = alive_;
    try {
        const apple::SongPtr result = co_await songProvider_.refreshSongByCacheAsync(song);
        if (!*alive) {
            co_return;
        }
        // The version says whether this is still the song shown; a rating
        // that came meanwhile replaced the object, not the song.
        if (isOpen() && version == version_ && song_ && result) {
            // Fills song_, not the `song` passed in, because a rating may have put a new object in
            // its place during the wait.
            songProvider_.fillSong(song_, result);
            add(std::make_shared<UpdateVersionSongEvent>(song_));
        }
    } catch (...) {
        if (!*alive) {
            co_return;
        }
        const std::exception_ptr error = std::current_exception();
        logger().e(QStringLiteral("Unable to load song ") +
                       song->catalogueKey().value_or(QString()),
                   utils::LogError(error), QStringLiteral("SongBloc"), bloc::stackTraceOf(error));
    }
    // Clears only its own mark. If the load for version 0 ends after version 1 began loading, the
    // mark holds 1 and stays; after a failure it is cleared, so loadDataSong can try again.
    if (loadingVersion_ == version) {
        loadingVersion_.reset();
    }
}

QCoro::Task<void> SongBloc::closeAsync() {
    isClosing_ = true;
    for (const QMetaObject::Connection &connection : subscriptions_) {
        QObject::disconnect(connection);
    }
    subscriptions_.clear();
    close();
    co_return;
}

void SongBloc::updateSongRating(const UpdateRatingSong &update) {
    if (song_ && songRatingMatchesSong(update, *song_)) {
        add(std::make_shared<SyncSongEvent>(update));
    }
}

void SongBloc::updateArtistRating(const UpdateRatingSong &update) {
    if (song_ && songRatingMatchesArtist(update, *song_)) {
        add(std::make_shared<SyncArtistSongEvent>(update));
    }
}

void SongBloc::updatePlay() {
    add(std::make_shared<SyncPlaySongEvent>(song_));
}

void SongBloc::onLoaded(const IsrcSong &result) {
    if (!song_) {
        return;
    }
    const std::optional<QString> key = apple::isrcKey(result.isrc);
    if (!key || key != song_->isrcKey()) {
        return;
    }
    if (song_->loadedIsrc == apple::LoadedState::loaded && song_->loaded()) {
        return;
    }
    add(std::make_shared<LoadedSongEvent>(result, songProvider_));
}

void SongBloc::onNotAvailable(const QString &isrc) {
    const std::optional<QString> key = apple::isrcKey(isrc);
    if (song_ && key && key == song_->isrcKey()) {
        add(std::make_shared<UnavailableSongEvent>(*key));
    }
}

} // namespace lirva::app::catalogue
