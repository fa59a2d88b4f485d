/*
 * Carries out the gestures on a song row: playing it, rating its song, clearing that rating or
 * rating its artist. The functions keep no state and work through the host, provider and scheduler
 * they are given. Playing and the song ratings check the song before anything else, so a refused
 * gesture gives no tap feedback either. Rating requests are spawned rather than awaited, so the
 * caller does not wait for the provider.
 */
#include "app/components/song/card/song_row_actions.h"

#include "app/catalogue/song_access.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/card/song_card_pieces.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::components::song {

namespace {

// Ratings follow the recording: the current song counts by its ISRC key.
bool songRowIsCurrent(const SongCardHost &host, const apple::Song &song) {
    const apple::SongPtr current = host.currentSong();
    const std::optional<QString> key = song.isrcKey();
    // Two missing keys would compare equal as empty optionals, so a song without a key never
    // counts as current.
    return current && key && current->isrcKey() == key;
}

// The song and its keys are held by value, since the coroutine can outlive the tap that started
// it. The provider must outlive the deletion; the host may go meanwhile, so it is checked after
// the await. A deletion that throws shows no hint.
QCoro::Task<void> songRowDeleteRating(catalogue::SongAccess *provider, QPointer<SongCardHost> host,
                                      apple::SongPtr song, QString id, QString isrc) {
    co_await provider->deleteRatingAsync(id, isrc);
    if (host) {
        host->showRatingHint(song, 0);
    }
}

} // namespace

bool playSongRow(SongCardHost &host, utils::Scheduler &scheduler, QObject *context,
                 const apple::SongPtr &song, const SongRowPlayHooks &hooks, bool doubleTap,
                 bool move) {
    if (!song || !song->isPlayable()) {
        return false;
    }
    host.tapFeedback();
    if (hooks.play) {
        hooks.play(song);
    }
    if (move && hooks.moveFunction) {
        hooks.moveFunction();
    }
    if (doubleTap) {
        // After the screen's own work, and only while the row is still there.
        const QPointer<QObject> alive(context);
        // The host is watched apart from the row, since either may go before the callback runs.
        const QPointer<SongCardHost> target(&host);
        scheduler.schedule(0, context, [alive, target] {
            if (alive && target) {
                target->openNowPlaying();
            }
        });
    }
    host.logSongTap(song->isrcKey());
    return true;
}

void loveSongRow(catalogue::SongAccess &provider, SongCardHost &host, const apple::SongPtr &song,
                 const SongRowOptimisticRating &optimistic) {
    if (!song || !song->id || !song->isrcKey()) {
        return;
    }
    host.tapFeedback();
    // Read before the calls below can change it, so all steps agree: 1 goes to 0, while 0 or -1
    // goes to 1.
    const bool wasLiked = song->rating() == 1;
    if (songRowIsCurrent(host, *song)) {
        host.setCurrentSongRating(wasLiked ? 0 : 1);
    }
    if (optimistic) {
        optimistic(wasLiked ? 0 : 1);
    }
    if (wasLiked) {
        utils::spawn(provider.deleteRatingAsync(*song->id, song->isrcKey()));
    } else {
        host.showRatingHint(song, 1);
        utils::spawn(provider.setLikeAsync(*song->id, song->isrcKey()));
    }
}

void dislikeSongRow(catalogue::SongAccess &provider, SongCardHost &host, const apple::SongPtr &song,
                    const SongRowOptimisticRating &optimistic) {
    if (!song || !song->id || !song->isrcKey()) {
        return;
    }
    host.tapFeedback();
    const bool wasDisliked = song->rating() == -1;
    const bool current = songRowIsCurrent(host, *song);
    if (current && wasDisliked) {
        host.setCurrentSongRating(0);
    } else if (current) {
        host.dislikeCurrentSong(song);
    }
    if (optimistic) {
        optimistic(wasDisliked ? 0 : -1);
    }
    if (wasDisliked) {
        utils::spawn(provider.deleteRatingAsync(*song->id, song->isrcKey()));
    } else {
        host.showRatingHint(song, -1);
        // `dislikeCurrentSong` has already taken the current song's dislike, so sending it here
        // would repeat it.
        if (!current) {
            utils::spawn(provider.setDisLikeAsync(*song->id, song->isrcKey()));
        }
    }
}

void removeSongRowRating(catalogue::SongAccess &provider, SongCardHost &host,
                         const apple::SongPtr &song, const QString &isrc) {
    if (!song || !song->id) {
        return;
    }
    host.tapFeedback();
    utils::spawn(
        songRowDeleteRating(&provider, QPointer<SongCardHost>(&host), song, *song->id, isrc));
}

void rateSongRowArtist(SongCardHost &host, const apple::SongPtr &song, int rating) {
    host.tapFeedback();
    host.setArtistRating(song, rating);
}

} // namespace lirva::app::components::song
