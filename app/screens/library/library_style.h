#pragma once

namespace lirva::app::screens::library {

// The library, copy-to-library and top-charts pages' metrics.
struct LibraryStyle {
    int gap = 8;
    int side = 16;
    // Skeleton tiles before the first list: desktop widths, and others.
    int desktopFrom = 769;
    int skeletonDesktop = 33;
    int skeletonNarrow = 11;
    // The search field's widest.
    int searchMaxWidth = 360;
    // The storefront card's widest.
    int regionMaxWidth = 560;
    // Ask for the next chart page this close to the end.
    int pagingMargin = 400;
    // The picker.
    int pickerMinWidth = 420;
    int pickerMinHeight = 520;
    int pickerArtwork = 48;
    int pickerRowHeight = 64;
};
inline constexpr LibraryStyle kLibrary{};

} // namespace lirva::app::screens::library
