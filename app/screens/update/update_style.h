#pragma once

#include "app/core/theme/navigation_styles.h"
#include "app/core/theme/ui_kit_styles.h"

namespace lirva::app::screens::update {

// The update screen's metrics, from the kit's.
struct UpdateScreenStyle {
    int barHeight = core::theme::kit::appBar.height;
    int wideBarHeight = core::theme::kit::appBar.wideHeight;
    int wideFrom = core::theme::kit::appBar.wideFrom;
    int barSide = core::theme::kit::appBar.titleStart;
    int statusGap = core::theme::kit::panel.messageGap;
    int sectionGap = core::theme::kit::panel.sectionGap;
};
inline constexpr UpdateScreenStyle kUpdateScreen{};

} // namespace lirva::app::screens::update
