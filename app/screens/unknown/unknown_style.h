#pragma once

#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::screens::unknown {

// The not-found page's metrics, from the kit's: its bar is as tall as the
// standard app bar and starts where the standard bar's title does.
struct UnknownPageStyle {
    int barHeight = ui::theme::kit::appBar.height;
    int wideBarHeight = ui::theme::kit::appBar.wideHeight;
    int wideFrom = ui::theme::kit::appBar.wideFrom;
    int barSide = ui::theme::kit::appBar.titleStart;
    double hairline = ui::theme::kit::appBar.hairline;
    double hairlineOpacity = ui::theme::kit::appBar.hairlineOpacity;
};
inline constexpr UnknownPageStyle kUnknownPage{};

} // namespace lirva::app::screens::unknown
