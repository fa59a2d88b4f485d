/*
 * Computes the colours and the two text-dependent sizes of cards, badges and loading views. Some
 * colours are fixed; the rest are taken from the given theme, mostly as one of its colours with a
 * new alpha. Nothing is cached, so a view has to ask again after a theme change.
 */
#include "app/ui/theme/ui_kit_roles_b.h"

#include "app/ui/theme/contrast.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

namespace lirva::app::ui::theme {

namespace {

// Replaces the alpha, where faded multiplies it: a colour at 0.5 given 0.08 ends at 0.08 here, and
// at 0.04 there.
QColor uiKitRolesBAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

QColor UiKitRolesB::heartAccent() {
    return QColor(0xFF, 0x4D, 0x8D);
}

QColor UiKitRolesB::cardTint() {
    return QColor(0xA5, 0x6B, 0xFF);
}

QColor UiKitRolesB::stationBadge() {
    // Alpha 0xB3 is 179 of 255, about 70% black, so some of the picture shows through.
    return QColor(0, 0, 0, 0xB3);
}

QColor UiKitRolesB::recommendationAmber() {
    return QColor(0xFF, 0xC1, 0x07);
}

QColor UiKitRolesB::onRecommendationAmber() {
    // The same in both themes, like the amber itself.
    const UiKitColors &fixed = UiKitColors::of(services::settings::Brightness::light);
    // Ink and white are the two candidates for content on the amber.
    return contentOn(recommendationAmber(), fixed.ink, fixed.white);
}

QColor UiKitRolesB::onArtwork() {
    return QColor(Qt::white);
}

QColor UiKitRolesB::cardDivider(const AppTheme &theme) {
    return uiKitRolesBAlpha(theme.colors.onSurface, 0.08);
}

QColor UiKitRolesB::countBadgeFill(const AppTheme &theme) {
    return uiKitRolesBAlpha(theme.colors.onSurface, 0.065);
}

QColor UiKitRolesB::countBadgeText(const AppTheme &theme) {
    // A default-constructed QColor is invalid, so a scheme that leaves this role unset falls back
    // to the plain text colour.
    return theme.colors.onSurfaceVariant.isValid() ? theme.colors.onSurfaceVariant
                                                   : theme.colors.onSurface;
}

QColor UiKitRolesB::duplicateBadgeFill(const AppTheme &theme) {
    return uiKitRolesBAlpha(theme.colors.primary, 0.12);
}

QColor UiKitRolesB::warningBadgeFill(const AppTheme &theme) {
    // Fill and text are chosen by the same isDark test and form pairs; change a fill together with
    // its text.
    return theme.isDark() ? QColor(0x45, 0x1A, 0x03) : QColor(0xFF, 0xF1, 0xE0);
}

QColor UiKitRolesB::warningBadgeText(const AppTheme &theme) {
    return theme.isDark() ? QColor(0xFB, 0x92, 0x3C) : QColor(0xC2, 0x41, 0x0C);
}

QColor UiKitRolesB::explicitGlyph(const AppTheme &theme) {
    return uiKitRolesBAlpha(theme.colors.onSurface, 0.72);
}

QColor UiKitRolesB::skeletonFill(const AppTheme &theme) {
    // The same fallback for an unset role, here to the surface.
    const QColor base = theme.colors.surfaceContainerHighest.isValid()
                            ? theme.colors.surfaceContainerHighest
                            : theme.colors.surface;
    return uiKitRolesBAlpha(base, theme.isDark() ? 0.66 : 0.72);
}

QColor UiKitRolesB::shimmerHighlight(const AppTheme &theme) {
    // White stands out far more on a dark ground, so the dark theme needs much less of it.
    return uiKitRolesBAlpha(QColor(Qt::white), theme.isDark() ? 0.055 : 0.38);
}

QColor UiKitRolesB::loaderBackdrop(const AppTheme &theme) {
    return uiKitRolesBAlpha(theme.colors.onSurface, 0.20);
}

QColor UiKitRolesB::placeholderFill(const AppTheme &theme) {
    return theme.colors.surface;
}

qreal UiKitRolesB::textScale() {
    return desktopTextScale();
}

qreal UiKitRolesB::songCardHeight(const AppTheme &theme, qreal textScale) {
    // One body line, two small lines and 24 pixels of fixed space, all scaled together. With sizes
    // 14 and 12 that is 14 + 24 + 24 = 62, and 93 at a scale of 1.5.
    return textScale * (theme.text.bodyMedium.size + 2 * theme.text.bodySmall.size + 8 + 16);
}

} // namespace lirva::app::ui::theme
