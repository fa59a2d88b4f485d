#pragma once

namespace lirva::app::components::resource_header {

// The wide layout is for windows at least 1,100 pixels wide.
[[nodiscard]] bool useWideResourceHeader(int windowWidth);
// The expanded height: `fallback` for the narrow layout, else 38 % of the
// window's height kept within 320..380.
[[nodiscard]] int resourceHeaderHeight(int windowWidth, int windowHeight, int fallback);
// 0 while more than 56 pixels of the header remain above the pinned
// toolbar, 1 once it has collapsed onto it.
[[nodiscard]] double resourceHeaderGlassProgress(double currentExtent, double minExtent);
// The collapsed title's opacity: none while the header is fully expanded,
// full once it has collapsed (eased out); full when the header cannot
// collapse.
[[nodiscard]] double collapsedResourceTitleOpacity(double currentExtent, double minExtent,
                                                   double maxExtent);
// The wide header's artwork edge for the height it has.
[[nodiscard]] int wideResourceArtworkEdge(int headerHeight, int topInset);

} // namespace lirva::app::components::resource_header
