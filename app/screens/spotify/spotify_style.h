#pragma once

namespace lirva::app::screens::spotify {

// The import page's metrics.
struct SpotifyStyle {
    int maxContentWidth = 780;
    int sideSmall = 16;
    int side = 24;
    int smallMobileMax = 375;
    int gap = 8;
    int sectionGap = 24;
    int markSmall = 36;
    int markLarge = 164;
    int markLargeFrom = 820;
    int descriptionMaxWidth = 620;
    int elapsedTickMs = 1'000;
};
inline constexpr SpotifyStyle kSpotify{};

} // namespace lirva::app::screens::spotify
