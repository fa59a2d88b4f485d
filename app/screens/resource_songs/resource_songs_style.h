#pragma once

namespace lirva::app::screens::resource_songs {

// The metrics of a resource's songs page.
struct ResourceSongsStyle {
    // Between the expanded header and the first row; around the line of a
    // list without songs.
    int gap = 8;
    int side = 16;
};
inline constexpr ResourceSongsStyle kResourceSongs{};

} // namespace lirva::app::screens::resource_songs
