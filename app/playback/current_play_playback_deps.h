#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::playback {

// What the play, transport and rating handlers need of the song side: the
// listening rules (ordering, filters) and the song cache. The app gives it
// the song provider and the listening filters; tests give a fake.
class CurrentPlaySongRules {
public:
    virtual ~CurrentPlaySongRules() = default;

    // Playable songs in random order first, then the others in random order.
    [[nodiscard]] virtual std::vector<apple::SongPtr>
    shuffle(std::vector<apple::SongPtr> songs) = 0;
    // `start` first, then the songs after it, then those before it, then the
    // songs the storefront or the listening filters reject.
    [[nodiscard]] virtual QCoro::Task<std::vector<apple::SongPtr>>
    sortSongsAudioAsync(std::vector<apple::SongPtr> songs, apple::SongPtr start) = 0;
    // The songs the listening filters let through, in their order.
    [[nodiscard]] virtual std::vector<apple::SongPtr>
    goodSongs(const std::vector<apple::SongPtr> &songs) = 0;
    // The full listening filters for a song of the current play.
    [[nodiscard]] virtual bool canPlayCurrentSong(const apple::SongPtr &song,
                                                  const std::vector<apple::SongPtr> &queue) = 0;
    // Cached songs for ISRC keys, without the network and without ratings.
    [[nodiscard]] virtual QCoro::Task<std::vector<apple::SongPtr>>
    cachedSongsByIsrcAsync(QStringList keys) = 0;
    // Resolves songs ahead of need (network allowed); nobody waits for it.
    virtual void warmSongsByIsrc(QStringList keys) = 0;
    [[nodiscard]] virtual QCoro::Task<apple::SongPtr>
    refreshSongByCacheAsync(apple::SongPtr song) = 0;
    // Saves a dislike of the song (the ISRC key may be empty).
    [[nodiscard]] virtual QCoro::Task<void> setDisLikeAsync(QString id, QString isrcKey) = 0;
};

// Artist ratings as current play needs them. The artist-rating store
// implements it; kept apart so that current play does not depend on it.
class CurrentPlayArtistRatings {
public:
    virtual ~CurrentPlayArtistRatings() = default;
    // 1 like, -1 dislike, 0 none.
    [[nodiscard]] virtual int artistRating(const apple::SongPtr &song) = 0;
    // Toggles: setting the rating the artist already has clears it.
    [[nodiscard]] virtual QCoro::Task<void> setArtistRating(apple::SongPtr song, int rating) = 0;
};

// The settings current play reads and writes.
class CurrentPlaySettings {
public:
    virtual ~CurrentPlaySettings() = default;
    [[nodiscard]] virtual QCoro::Task<bool> infinitePlaybackAsync() = 0;
    // An index: 0 none, 1 shuffle.
    [[nodiscard]] virtual QCoro::Task<int> shuffleAsync() = 0;
    virtual void setShuffle(int index) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> autoPlayAsync() = 0;
    virtual void setShowControlPanel(bool value) = 0;
    [[nodiscard]] virtual bool isRotated() const = 0;
    virtual void setIsRotated(bool value) = 0;
};

// The collaborators of the play, transport and rating handlers. Each may be
// empty; an empty one is not used (device blocs, tests of other stages).
struct CurrentPlayPlaybackDeps {
    CurrentPlaySongRules *songs = nullptr;
    CurrentPlayArtistRatings *artists = nullptr;
    CurrentPlaySettings *settings = nullptr;
    // The recents of a played album or playlist; not waited for.
    std::function<void(const QString &playlistId)> playlistRecent;
    std::function<void(const QString &albumId)> albumRecent;
    // The position slider moves to a new song (only when it holds data).
    std::function<void()> sliderChanged;
    // Whether a station may play on this device (endless play uses one).
    std::function<bool()> canPlayLocalStation;
};

} // namespace lirva::app::playback
