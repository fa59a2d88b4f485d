/*
 * Supplies the colours of buttons, pager dots and feature pages, either as fixed values or from
 * the given theme. Faded tones multiply the alpha the source colour already has.
 */
#include "app/ui/theme/ui_kit_roles_d.h"

#include "app/ui/theme/ui_kit_colors.h"

namespace lirva::app::ui::theme {

QColor UiKitRolesD::brand() {
    return QColor(0xFF, 0x4D, 0x8D);
}

// Written out as a literal, so a new primary in the light scheme has to be entered here as well.
QColor UiKitRolesD::strongBrand() {
    // The one accent of the light theme (ColorScheme::light().primary).
    return QColor(0xB5, 0x13, 0x56);
}

QColor UiKitRolesD::strongBrandHover() {
    // A factor of 112 divides the HSV value by 1.12 and keeps the hue: red 181 becomes about 162.
    return strongBrand().darker(112);
}

QColor UiKitRolesD::accentPink() {
    // Equal to brand() but separate: changing one leaves the other.
    return QColor(0xFF, 0x4D, 0x8D);
}

QColor UiKitRolesD::accentPurple() {
    return QColor(0xA5, 0x6B, 0xFF);
}

QColor UiKitRolesD::accentGreen() {
    return QColor(0x2E, 0xBD, 0x59);
}

QColor UiKitRolesD::onAccent() {
    return QColor(Qt::white);
}

QColor UiKitRolesD::tonalFill(const AppTheme &theme) {
    return theme.colors.surfaceContainerHigh;
}

QColor UiKitRolesD::disabledFill(const AppTheme &theme) {
    return faded(theme.colors.onSurface, 0.08);
}

QColor UiKitRolesD::disabledText(const AppTheme &theme) {
    return faded(theme.colors.onSurface, 0.38);
}

QColor UiKitRolesD::idleDot(const AppTheme &theme) {
    return faded(theme.colors.onSurface, 0.22);
}

QColor UiKitRolesD::featureCard(const AppTheme &theme) {
    return theme.isDark() ? theme.colors.surfaceContainerLow : theme.colors.surfaceContainerLowest;
}

QColor UiKitRolesD::featureCardRim(const AppTheme &theme) {
    return theme.colors.outlineVariant;
}

QColor UiKitRolesD::noticeFill(const AppTheme &theme, const QColor &accent) {
    // An accent that is already half transparent ends at 0.08 in the dark theme, not 0.16.
    return faded(accent, theme.isDark() ? 0.16 : 0.10);
}

QColor UiKitRolesD::brandText(const AppTheme &theme) {
    // The brand pink reads at 4.5:1 only on dark surfaces; on light ones its
    // deeper tone is used.
    return theme.isDark() ? brand() : strongBrand();
}

} // namespace lirva::app::ui::theme
