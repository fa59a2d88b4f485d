#pragma once

#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::screens::update {

// The update screen's metrics, from the kit's.
struct UpdateScreenStyle {
    int statusGap = ui::theme::kit::panel.messageGap;
    int sectionGap = ui::theme::kit::panel.sectionGap;
    // The text width of the card at its comfortable width.
    int narrowestText =
        ui::theme::kit::panel.viewPreferredWidth - 2 * (ui::theme::kit::panel.padding + 1);
};
inline constexpr UpdateScreenStyle kUpdateScreen{};

} // namespace lirva::app::screens::update
