#pragma once

namespace lirva::app::apple {
class Song;
}

namespace lirva::app::components::song {

class SongCardHost;

// The mark at the end of a row that says why its song will not play.
enum class SongFilterMark {
    none,
    // The listening filters will skip it.
    skipped,
    unavailable,
    // Still being resolved into the user's storefront.
    resolving
};

// The row's mark, from `Song::isPlayable`'s reasons: its own (unavailable,
// not yet in the user's storefront), then the listening filters the host
// applies.
[[nodiscard]] SongFilterMark songFilterMark(const apple::Song &song, const SongCardHost &host);

} // namespace lirva::app::components::song
