/*
 * Picks the navigation form and side bar width from plain numbers, and passes the frame's two
 * settings through to the settings store. The width rules hold no state, so they can be called in
 * any order.
 */
#include "app/components/scaffold/custom_drawer.h"

#include "app/services/settings/settings_store.h"
#include "app/ui/theme/navigation_styles.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;

QString toString(AdaptiveNavigationMode mode) {
    switch (mode) {
    case AdaptiveNavigationMode::drawer:
        return QStringLiteral("AdaptiveNavigationMode.drawer");
    case AdaptiveNavigationMode::compact:
        return QStringLiteral("AdaptiveNavigationMode.compact");
    case AdaptiveNavigationMode::expanded:
        break;
    }
    return QStringLiteral("AdaptiveNavigationMode.expanded");
}

// Each limit belongs to the wider form: 599 gives the drawer, 600 the rail, 1024 the side bar. NaN
// fails both comparisons and falls through to the last return.
AdaptiveNavigationMode CustomDrawer::modeFor(double width) {
    if (width < kit::scaffold.drawerBelow) {
        return AdaptiveNavigationMode::drawer;
    }
    if (width < kit::scaffold.railBelow) {
        return AdaptiveNavigationMode::compact;
    }
    return AdaptiveNavigationMode::expanded;
}

double CustomDrawer::clampExpandedNavigationWidth(double width) {
    // Tested first because NaN compares false with both bounds, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(width)) {
        return kit::scaffold.sideBarDefault;
    }
    return std::clamp(width, kit::scaffold.sideBarMin, kit::scaffold.sideBarMax);
}

double CustomDrawer::initialExpandedWidth(std::optional<double> stored) {
    // Stored widths are clamped as well: 500 becomes 360 and 100 becomes 208.
    return clampExpandedNavigationWidth(stored.value_or(kit::scaffold.sideBarDefault));
}

bool CustomDrawer::isWideWindow(double windowWidth) {
    return windowWidth >= kit::appBar.wideFrom;
}

std::optional<double> SettingsNavigationPreferences::navigationWidth() const {
    return store_.navigationWidth();
}

void SettingsNavigationPreferences::setNavigationWidth(double width) {
    store_.setNavigationWidth(width);
}

std::optional<bool> SettingsNavigationPreferences::homeSc() const {
    return store_.homeSc();
}

void SettingsNavigationPreferences::setHomeSc(bool value) {
    store_.setHomeSc(value);
}

} // namespace lirva::app::components::scaffold
