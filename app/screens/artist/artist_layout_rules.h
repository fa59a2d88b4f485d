#pragma once

namespace lirva::app::screens::artist {

// Top songs fill two columns only in the wide layout, for six songs or
// more, when their width reaches `minWidth` times the text scale.
[[nodiscard]] bool topSongsInTwoColumns(bool wide, int songCount, double availableWidth,
                                        double minWidth, double textScale);
// The first column's share of `songCount` songs (the larger half).
[[nodiscard]] int topSongsFirstColumn(int songCount);
// The latest release stands beside the top songs in the wide layout from
// 1,100 pixels (times the text scale) of section width.
[[nodiscard]] bool releaseBesideTopSongs(bool wide, double availableWidth, double textScale);
// The side margin of the sections: the content stays about 1,240 wide,
// centred, in the wide layout.
[[nodiscard]] int artistSectionMargin(bool wide, int availableWidth);

} // namespace lirva::app::screens::artist
