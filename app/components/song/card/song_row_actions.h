#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>

#include <functional>

class QObject;

namespace lirva::utils {
class Scheduler;
}
namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::components::song {

class SongCardHost;

// A list's hooks for a tapped song row.
struct SongRowPlayHooks {
    // Plays the list from the tapped song (the screen hands its list and
    // the song to the playback port).
    std::function<void(const apple::SongPtr &)> play;
    // A single tap's extra step.
    std::function<void()> moveFunction;
    // A click on the artist line opens the song's artist (none: the line is
    // part of the row).
    std::function<void(const apple::SongPtr &)> openArtist = {};
};

// The one road from a tapped song row to playback, for the card and the
// painted list rows alike. A song that cannot play (`Song::isPlayable`)
// does nothing. Otherwise: tap feedback, the play hook, the move hook
// when `move`, with `doubleTap` the now-playing page once the screen's own
// work is done (only while `context` lives), and the song-tap event. Returns
// whether the song went to playback.
bool playSongRow(SongCardHost &host, utils::Scheduler &scheduler, QObject *context,
                 const apple::SongPtr &song, const SongRowPlayHooks &hooks, bool doubleTap,
                 bool move);

// Shows a new rating at once, before the song store publishes it.
using SongRowOptimisticRating = std::function<void(int rating)>;

// The swipe's love action: a liked song loses its like, another is liked.
// The current song also tells current play. The provider publishes the new
// rating on the song store (nothing is awaited).
void loveSongRow(catalogue::SongAccess &provider, SongCardHost &host, const apple::SongPtr &song,
                 const SongRowOptimisticRating &optimistic = {});
// The swipe's dislike action: a disliked song loses its dislike, another is
// disliked; disliking the current song goes through current play alone.
void dislikeSongRow(catalogue::SongAccess &provider, SongCardHost &host, const apple::SongPtr &song,
                    const SongRowOptimisticRating &optimistic = {});

// The rating mark's tap: removes the song's rating, then the rating hint.
void removeSongRowRating(catalogue::SongAccess &provider, SongCardHost &host,
                         const apple::SongPtr &song, const QString &isrc);
// The rating mark's double tap: the song's artist takes the song's rating.
void rateSongRowArtist(SongCardHost &host, const apple::SongPtr &song, int rating);

} // namespace lirva::app::components::song
