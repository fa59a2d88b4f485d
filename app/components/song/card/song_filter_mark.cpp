#include "app/components/song/card/song_filter_mark.h"

#include "app/apple/song/song.h"
#include "app/apple/song/song_playability.h"
#include "app/components/song/card/song_card_host.h"

namespace lirva::app::components::song {

SongFilterMark songFilterMark(const apple::Song &song, const SongCardHost &host) {
    const apple::SongPlayability own = song.playability(apple::SongPlayRules{});
    if (own.has(apple::SongPlayBlock::unavailable)) {
        return SongFilterMark::unavailable;
    }
    if (own.has(apple::SongPlayBlock::elsewhere)) {
        return SongFilterMark::resolving;
    }
    // A song that cannot play for want of its own data is greyed instead.
    if (own.playable() && !host.isPlayable(song)) {
        return SongFilterMark::skipped;
    }
    return SongFilterMark::none;
}

} // namespace lirva::app::components::song
