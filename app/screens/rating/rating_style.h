#pragma once

#include "app/ui/theme/navigation_accents.h"

namespace lirva::app::screens::rating {

// The ratings page's metrics.
struct RatingStyle {
    // From this width the search control sits in the app bar.
    int wideFrom = 1024;
    // From this width (of the header) the mode control and the tabs share
    // one row.
    int headerRowFrom = 620;
    int modeWidth = 264;
    int gap = 8;
    int side = 16;
    int searchSlot = 360;
    // A desktop window shows more placeholder rows while a list loads.
    int desktopFrom = 769;
    int placeholderRowsDesktop = 33;
    int placeholderRowsNarrow = 11;
    int artistPlaceholderRows = 11;
    // Liked lists shorter than this show the header above them.
    int headerBelowSongs = 50;
    int scrollMs = 400;
    int loadingHeart = 50;
};
inline constexpr RatingStyle kRating{};

// The mode's accent: the colour of its navigation destination.
[[nodiscard]] inline QRgb ratingAccent(int rating) {
    return rating == 1 ? ui::theme::kit::navigationAccents.love
                       : ui::theme::kit::navigationAccents.disliked;
}

} // namespace lirva::app::screens::rating
