#pragma once

class QAbstractScrollArea;

namespace lirva::app::core::theme {
class CustomTheme;
}

namespace lirva::app::components::cards {

// Turns the vertical scroll bar of `area` into a slim bar that floats over
// the content's trailing edge (8 pixels, a rounded thumb, no arrows) instead
// of taking width from it. A grid whose column count follows its width then
// keeps its columns whether or not it scrolls: a loading grid of skeletons
// and the grid of the data that replaces it line up exactly.
void installOverlayScrollBar(QAbstractScrollArea &area, const core::theme::CustomTheme &theme);

// The width the floating bar takes over the content's trailing edge: the
// grid's outer spacing, so it covers no tile.
inline constexpr int kOverlayScrollBarExtent = 8;

} // namespace lirva::app::components::cards
