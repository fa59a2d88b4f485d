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
    // An import that took this long is confirmed when it ends; a quicker one
    // shows its result at once, under the user's eyes.
    int confirmAfterMs = 1'000;
    // A featured row's artwork.
    int featuredArtwork = 52;
    int featuredArtworkRadius = 9;
    // The chosen featured row's ground: the service's green at this opacity.
    double chosenFillDark = 0.18;
    double chosenFillLight = 0.12;
};
inline constexpr SpotifyStyle kSpotify{};

} // namespace lirva::app::screens::spotify
