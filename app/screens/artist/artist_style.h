#pragma once

namespace lirva::app::screens::artist {

// The artist page's metrics.
struct ArtistStyle {
    int smallMobileMax = 375;
    int contentWidth = 1240;
    int minSideMargin = 16;
    int wideSectionAbove = 24;
    int wideSectionBelow = 12;
    int gap = 8;
    int side = 16;
    // Top songs: two columns from this width (scaled by the text size),
    // from the narrower one beside the latest release.
    int twoColumnMinWidth = 960;
    int twoColumnBesideRelease = 760;
    int twoColumnMinSongs = 6;
    int columnGap = 24;
    int rankWidth = 32;
    // The latest release beside the top songs from this width.
    int releaseBesideFrom = 1100;
    int releaseMaxWidth = 480;
    int releaseBesideWidth = 320;
    int releaseHeadingHeight = 44;
    int releaseArtwork = 112;
    int releaseGap = 12;
    int gridPlaceholders = 11;
    int tileArtwork = 56;
    int tileMinHeight = 72;
    double tileArtworkRadius = 8;
    double releaseRadius = 12;
    double fadedButton = 0.72;
    int genrePillRadius = 12;
};
inline constexpr ArtistStyle kArtist{};

} // namespace lirva::app::screens::artist
