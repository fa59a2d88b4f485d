#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtGui/QColor>

namespace lirva::app::ui::theme {

// The colours of the action buttons, the busy indicator, the page dots and
// the feature artwork (the first-run and sign-in screens) that the colour
// scheme has no role for. Views of those pieces read them from here only.
struct UiKitRolesD {
    // The brand pink, and the deeper tone of it that white text keeps a
    // 4.5:1 contrast on (filled buttons).
    [[nodiscard]] static QColor brand();
    [[nodiscard]] static QColor strongBrand();
    // A filled button under the pointer: a step deeper, so that its white
    // label reads better, not worse (a lighter step fell to 4.06:1).
    [[nodiscard]] static QColor strongBrandHover();
    // The accents of the feature pages, the same in both themes.
    [[nodiscard]] static QColor accentPink();
    [[nodiscard]] static QColor accentPurple();
    [[nodiscard]] static QColor accentGreen();
    // Text and glyphs on an accent tile.
    [[nodiscard]] static QColor onAccent();

    // Derived colours of one theme.
    [[nodiscard]] static QColor tonalFill(const AppTheme &theme);
    [[nodiscard]] static QColor disabledFill(const AppTheme &theme);
    [[nodiscard]] static QColor disabledText(const AppTheme &theme);
    // The inactive dots of a pager.
    [[nodiscard]] static QColor idleDot(const AppTheme &theme);
    // The card behind a feature page and its rim.
    [[nodiscard]] static QColor featureCard(const AppTheme &theme);
    [[nodiscard]] static QColor featureCardRim(const AppTheme &theme);
    // The tinted panel of a recovery hint, in an accent's tone.
    [[nodiscard]] static QColor noticeFill(const AppTheme &theme, const QColor &accent);
    // Brand-coloured text that keeps a 4.5:1 contrast on the theme's surface.
    [[nodiscard]] static QColor brandText(const AppTheme &theme);
};

} // namespace lirva::app::ui::theme
