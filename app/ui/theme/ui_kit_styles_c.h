#pragma once

// Sizes and timings of the swipe actions of list rows, the play controls and
// the song row's marks. Views read these and the colour roles; they hold no
// numbers of their own.
namespace lirva::app::ui::theme::kit {

struct SwipeStyle {
    // An open pane covers this share of the row's width.
    double paneExtent = 0.5;
    // A released drag opens its pane past this share of the pane's extent.
    double openThreshold = 0.4;
    // How far the pointer travels before the gesture picks a direction.
    int slop = 8;
    int snapMs = 220;
    int actionInset = 8;
    int glyph = 24;
    int labelGap = 4;
    // The hover tint of an action: its foreground over its colour.
    double hoverVeil = 0.08;
};
inline constexpr SwipeStyle swipe{};

struct PlayButtonStyle {
    int iconSize = 36;
    int size = 44;
    int morphMs = 180;
    // The hover veil: on-surface over the face.
    double hoverVeil = 0.10;
    // Without a player state the button keeps this much room in its row.
    int emptyWidth = 36;
};
inline constexpr PlayButtonStyle playButton{};

struct ForwardButtonStyle {
    int iconSize = 36;
    // Room on the trailing side, toward the next control.
    int trailingPad = 8;
};
inline constexpr ForwardButtonStyle forwardButton{};

struct SongMarkStyle {
    int mark = 16;
    int loadingGap = 12;
    // The veil under the playing mark: black at 150 of 255.
    int playingVeilAlpha = 150;
    int explicitInset = 2;
    double radius = 12;
    double ratingBorder = 2;
    // Every mark at the end of a song row (rating, loading, skipped,
    // unavailable) is one size and sits centred in one slot, so that marks
    // of any kind line up: the mark with the loading gap on either side.
    // The rating mark's button is the whole slot.
    int slotWidth = 40;
    int slotHeight = 36;
};
inline constexpr SongMarkStyle songMark{};

} // namespace lirva::app::ui::theme::kit
