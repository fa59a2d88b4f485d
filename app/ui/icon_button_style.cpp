/*
 * Picks an icon button's colours in two layers, a background and an overlay, each a scheme colour
 * faded by an opacity. Their orders differ: hover outranks press in the background, while the
 * overlay tests press first and ignores hover.
 */
#include "app/ui/icon_button_style.h"

#include "app/ui/theme/color_scheme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::ui {

namespace kit = theme::kit;

QColor LirvaIconButtonStyle::hover(const theme::ColorScheme &scheme) {
    return theme::faded(scheme.onSurface, kit::iconButton.hoverOpacity);
}

QColor LirvaIconButtonStyle::background(const theme::ColorScheme &scheme, States states) {
    if (states.disabled) {
        return Qt::transparent;
    }
    if (states.hovered) {
        return hover(scheme);
    }
    if (states.focused) {
        return theme::faded(scheme.onSurface, kit::iconButton.focusOpacity);
    }
    if (states.pressed) {
        return theme::faded(scheme.primary, kit::iconButton.pressOpacity);
    }
    return Qt::transparent;
}

QColor LirvaIconButtonStyle::overlay(const theme::ColorScheme &scheme, States states) {
    // A pressed button under the mouse has the hover background, so its press shows here.
    if (states.pressed) {
        return theme::faded(scheme.primary, 0.10);
    }
    if (states.focused) {
        return theme::faded(scheme.primary, 0.07);
    }
    return Qt::transparent;
}

} // namespace lirva::app::ui
