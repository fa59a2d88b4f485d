#pragma once

#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::screens::dev_tools {

// The developer tools' metrics, on the kit's grid.
struct DevelopingStyle {
    int pagePadding = 16;
    int cardGap = 12;
    int cardPadding = 16;
    int rowGap = 8;
    double cardRadius = ui::theme::kit::panel.compactRimRadius;
};
inline constexpr DevelopingStyle kDeveloping{};

} // namespace lirva::app::screens::dev_tools
