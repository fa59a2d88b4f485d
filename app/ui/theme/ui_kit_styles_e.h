#pragma once

// Sizes and tones of the filter controls (the genre pill, the two-thumb year
// slider) and of the header's position line. Views read these and the
// colour roles; they hold no numbers of their own.
namespace lirva::app::ui::theme::kit {

struct GenrePillStyle {
    int minHeight = 30;
    int inset = 10;
    int glyph = 13;
    int glyphGap = 5;
    // Fill and border opacity of the tint for the always-included genre,
    // an included one and an excluded one.
    double primaryFill = 0.08;
    double includedFill = 0.12;
    double excludedFill = 0.055;
    double primaryBorder = 0.25;
    double includedBorder = 0.38;
    double excludedBorder = 0.22;
    // The always-included genre's check mark, quieter: it takes no tap.
    double primaryGlyph = 0.78;
};
inline constexpr GenrePillStyle genrePill{};

struct YearRangeSliderStyle {
    int height = 36;
    int preferredWidth = 240;
    int trackHeight = 2;
    int thumbRadius = 4;
    // The thumbs' reach, and the track's inset at both ends.
    int thumbHit = 12;
    int labelGap = 4;
    double trackOpacity = 0.24;
    // The halo round the thumb the keys move.
    double focusOpacity = 0.2;
    double focusScale = 2.5;
};
inline constexpr YearRangeSliderStyle yearRangeSlider{};

struct HeaderProgressStyle {
    int barHeight = 4;
    double radius = 2;
    double trackOpacity = 0.16;
};
inline constexpr HeaderProgressStyle headerProgress{};

} // namespace lirva::app::ui::theme::kit
