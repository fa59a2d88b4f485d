#pragma once

#include "app/core/theme/navigation_styles.h"
#include "app/core/theme/ui_kit_styles.h"

namespace lirva::app::screens::unknown {

// The not-found page's metrics, from the kit's: its bar is as tall as the
// standard app bar and starts where the standard bar's title does.
struct UnknownPageStyle {
    int barHeight = core::theme::kit::appBar.height;
    int wideBarHeight = core::theme::kit::appBar.wideHeight;
    int wideFrom = core::theme::kit::appBar.wideFrom;
    int barSide = core::theme::kit::appBar.titleStart;
    double hairline = core::theme::kit::appBar.hairline;
    double hairlineOpacity = core::theme::kit::appBar.hairlineOpacity;
};
inline constexpr UnknownPageStyle kUnknownPage{};

} // namespace lirva::app::screens::unknown
