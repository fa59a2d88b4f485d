#include "app/ui/icon_button_style.h"

#include "app/core/theme/color_scheme.h"
#include "app/core/theme/ui_kit_colors.h"
#include "app/core/theme/ui_kit_styles.h"

namespace lirva::app::ui {

namespace kit = core::theme::kit;

QColor LirvaIconButtonStyle::hover(const core::theme::ColorScheme &scheme) {
    return core::theme::faded(scheme.onSurface, kit::iconButton.hoverOpacity);
}

QColor LirvaIconButtonStyle::background(const core::theme::ColorScheme &scheme, States states) {
    if (states.disabled) {
        return Qt::transparent;
    }
    if (states.hovered) {
        return hover(scheme);
    }
    if (states.focused) {
        return core::theme::faded(scheme.onSurface, kit::iconButton.focusOpacity);
    }
    if (states.pressed) {
        return core::theme::faded(scheme.primary, kit::iconButton.pressOpacity);
    }
    return Qt::transparent;
}

QColor LirvaIconButtonStyle::overlay(const core::theme::ColorScheme &scheme, States states) {
    if (states.pressed) {
        return core::theme::faded(scheme.primary, 0.10);
    }
    if (states.focused) {
        return core::theme::faded(scheme.primary, 0.07);
    }
    return Qt::transparent;
}

} // namespace lirva::app::ui
