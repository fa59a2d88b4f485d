/*
 * Pure functions that turn widths, song counts and text scale into the artist page's layout
 * choices.
 */
#include "app/screens/artist/artist_layout_rules.h"

#include "app/screens/artist/artist_style.h"

#include <algorithm>

namespace lirva::app::screens::artist {

bool topSongsInTwoColumns(bool wide, int songCount, double availableWidth, double minWidth,
                          double textScale) {
    return wide && songCount >= kArtist.twoColumnMinSongs && availableWidth >= minWidth * textScale;
}

int topSongsFirstColumn(int songCount) {
    // Rounds up: 7 songs give 4, leaving 3 for the second column.
    return (songCount + 1) / 2;
}

bool releaseBesideTopSongs(bool wide, double availableWidth, double textScale) {
    return wide && availableWidth >= kArtist.releaseBesideFrom * textScale;
}

int artistSectionMargin(bool wide, int availableWidth) {
    if (!wide) {
        return 0;
    }
    // Taking 8 off each side leaves the sections 16 wider than contentWidth until minSideMargin
    // takes over.
    return std::max(kArtist.minSideMargin, (availableWidth - kArtist.contentWidth) / 2 - 8);
}

} // namespace lirva::app::screens::artist
