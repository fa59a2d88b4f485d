#pragma once

namespace lirva::app::screens::resource_songs {

// The metrics of a resource's songs page.
struct ResourceSongsStyle {
    // Between the expanded header and the first row; around the line of a
    // list without songs.
    int gap = 8;
    int side = 16;
    // How long a page that opened loading keeps its first frame back for
    // its songs: from a warm cache they come sooner, and the window paints
    // the page once, with its rows, instead of the loading rows first.
    int firstFrameWaitMs = 150;
    // How long what lies under the rows waits for the first frame at most.
    int belowRowsWaitMs = 300;
    // How long a header with nothing to show yet waits for its resource
    // before it is built for blanks.
    int blankHeaderWaitMs = 150;
};
inline constexpr ResourceSongsStyle kResourceSongs{};

} // namespace lirva::app::screens::resource_songs
