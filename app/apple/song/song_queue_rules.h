#pragma once

#include "app/apple/song/song.h"
#include "app/apple/song/song_playability.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace lirva::app::apple {

class KnownSongs;

// Refreshes a song in place from the song caches (a cached catalogue song for
// its ISRC, the personal rating).
class SongCacheRefresher {
public:
    virtual ~SongCacheRefresher() = default;
    virtual QCoro::Task<void> refreshAsync(SongPtr song) = 0;
};

// Whether a song may be played under the listening filters, and the order of
// a queue played from a chosen song.
class SongQueueRules {
public:
    // `seedSource` gives the seed of each shuffle.
    SongQueueRules(const ListeningFilters &filters, const KnownSongs &known,
                   SongCacheRefresher &refresher, std::function<std::uint64_t()> seedSource);

    // `Song::isPlayable` under these filters and the known songs.
    [[nodiscard]] bool canPlaySong(const Song &song, bool allLoved, bool currentPlay = false) const;
    // The first song (the one chosen) unchecked, then the others that can play.
    [[nodiscard]] std::vector<SongPtr> getGoodSongs(const std::vector<SongPtr> &songs) const;
    // No song rated other than liked (true for an empty list).
    [[nodiscard]] static bool allLoved(const std::vector<SongPtr> &songs);
    // From the start song on, then the songs before it, then those that cannot
    // be played here, then the filtered ones. Works on its own copy of the
    // list; each song is refreshed from the caches first, one after another.
    [[nodiscard]] QCoro::Task<std::vector<SongPtr>> sortSongsAudioAsync(std::vector<SongPtr> songs,
                                                                        SongPtr start);
    // The playable songs in random order, then the rest in random order.
    [[nodiscard]] std::vector<SongPtr> shuffle(const std::vector<SongPtr> &songs) const;

    // A seed nobody can predict, for the app.
    [[nodiscard]] static std::uint64_t unpredictableSeed();

private:
    [[nodiscard]] SongPlayRules playRules(bool allLoved, bool currentPlay) const;

    const ListeningFilters &filters_;
    const KnownSongs &known_;
    SongCacheRefresher &refresher_;
    std::function<std::uint64_t()> seedSource_;
};

} // namespace lirva::app::apple
