#pragma once

// Sizes and tones of the kit's bottom sheet. The sheet reads these and the
// colour roles; it holds no numbers of its own.
namespace lirva::app::ui::theme::kit {

struct BottomSheetStyle {
    // Share of the window's height the sheet takes when its opener names
    // none, and the bounds any share is kept within.
    double defaultHeightFraction = 0.5;
    double minHeightFraction = 0.1;
    double maxHeightFraction = 1.0;
    // On a wide window the sheet stays a readable column in the middle.
    int maxWidth = 720;
    double cornerRadius = 16;
    // The grabber at the top edge that says the sheet can be dragged down.
    int handleWidth = 36;
    int handleHeight = 4;
    int handleTop = 8;
    // The drag strip: the handle's row, where a press starts a drag.
    int handleArea = 24;
    double handleOpacity = 0.4; // of on-surface-variant
    // Scrim opacity of the scrim colour when fully open.
    double scrimOpacity = 0.32;
    // A drag down past this share of the sheet's height closes it on release.
    double dismissDragFraction = 0.25;
    int openMs = 250;
    int closeMs = 200;
};
inline constexpr BottomSheetStyle bottomSheet{};

} // namespace lirva::app::ui::theme::kit
