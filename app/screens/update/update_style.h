#pragma once

#include "app/core/theme/ui_kit_styles.h"

namespace lirva::app::screens::update {

// The update screen's metrics, from the kit's.
struct UpdateScreenStyle {
    int statusGap = core::theme::kit::panel.messageGap;
    int sectionGap = core::theme::kit::panel.sectionGap;
    // The text width of the card at its comfortable width.
    int narrowestText =
        core::theme::kit::panel.viewPreferredWidth - 2 * (core::theme::kit::panel.padding + 1);
};
inline constexpr UpdateScreenStyle kUpdateScreen{};

} // namespace lirva::app::screens::update
