#pragma once

// Sizes and timings of the action buttons, the busy indicator, the page
// dots and the feature artwork of the first-run and sign-in screens. Views
// read these and the colour roles; they hold no numbers of their own.
namespace lirva::app::ui::theme::kit {

struct ActionButtonStyle {
    // Heights of the three sizes.
    int large = 56;
    int medium = 44;
    int small = 36;
    double radius = 14;
    double smallRadius = 12;
    int padding = 20;
    int smallPadding = 14;
    int glyph = 20;
    int smallGlyph = 18;
    int gap = 8;
    int spinner = 18;
    double spinnerStroke = 2;
    // The label of the large size.
    int largeLabel = 17;
};
inline constexpr ActionButtonStyle actionButton{};

struct BusyIndicatorStyle {
    int size = 18;
    double stroke = 2;
    // The arc's sweep in degrees and its speed in degrees a millisecond.
    int sweep = 270;
    double degreesPerMs = 0.75;
};
inline constexpr BusyIndicatorStyle busyIndicator{};

struct PageDotsStyle {
    int dot = 8;
    int activeWidth = 22;
    int gap = 8;
    int durationMs = 220;
    // Around each dot, room for the focus ring of the one that has the
    // keyboard: the ring's width and a gap of 2 to the dot.
    int ringRoom = 4;
};
inline constexpr PageDotsStyle pageDots{};

struct FeatureArtworkStyle {
    // A tile's edge and corner against the artwork's edge.
    double tile = 0.62;
    double pairTile = 0.40;
    double radius = 0.26;
    double glyph = 0.46;
    double connector = 0.14;
    // The tilt of paired tiles, in radians.
    double tilt = 0.045;
    double highlight = 0.18;
    double shadowOpacity = 0.22;
    double shadowBlur = 0.09;
    double shadowY = 0.04;
    // The soft disc behind the tiles.
    double haloOpacityLight = 0.10, haloOpacityDark = 0.16;
};
inline constexpr FeatureArtworkStyle featureArtwork{};

struct SurfaceCardStyle {
    double radius = 24, compactRadius = 18;
    int padding = 28, compactPadding = 20;
    double tintedRadius = 16;
    int tintedPadding = 16;
    double rimOpacity = 0.9;
    double tintedRimOpacity = 0.28;
    double shadowLight = 0.06, shadowDark = 0.24;
    double shadowBlur = 28, shadowSpread = -16, shadowY = 12;
    // Room around a raised card for its shadow, inside the widget.
    int shadowRoom = 16, shadowRoomBelow = 28;
};
inline constexpr SurfaceCardStyle surfaceCard{};

} // namespace lirva::app::ui::theme::kit
