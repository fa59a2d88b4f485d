/*
 * Supplies the sizes, window thresholds and fonts shared by the login widgets, and holds no state.
 * The compact values take the place of their regular counterparts when a window falls below a
 * threshold. The font functions work from the theme passed to them, so callers must ask again
 * after a theme change.
 */
#pragma once

#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"

#include <QtGui/QFont>

namespace lirva::app::screens::login {

// The login screen's metrics, on the theme's 4/8 grid, and its type.
struct LoginStyle {
    // The column of the screen.
    static constexpr int kMaxWidth = 520;
    static constexpr int kMargin = 32;
    static constexpr int kCompactMargin = 16;
    static constexpr int kGap = 24;
    static constexpr int kCompactGap = 16;
    // Inside the card.
    static constexpr int kCardGap = 16;
    static constexpr int kCompactCardGap = 12;
    static constexpr int kTextGap = 8;
    static constexpr int kLogoHeight = 28;
    static constexpr int kProviderTile = 36;
    static constexpr int kProviderGlyph = 20;
    static constexpr int kIconGap = 8;
    static constexpr int kSmallGlyph = 18;
    // Below these the screen is narrow or short.
    static constexpr int kNarrowBelow = 600;
    // LoginScreen compares with a strict less-than: a window of exactly 600 by 450 is neither
    // narrow nor short, while 599 wide or 449 high is.
    static constexpr int kShortBelow = 450;

    // The style is copied before its weight is changed, so the theme's own entry keeps its weight
    // for other users.
    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.headlineSmall;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont bodyFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodyLarge);
    }
    [[nodiscard]] static QFont noteFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodyMedium);
    }
    [[nodiscard]] static QFont labelFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleSmall;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont detailsFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodySmall);
    }
};

} // namespace lirva::app::screens::login
