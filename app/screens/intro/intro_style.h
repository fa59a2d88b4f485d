#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtGui/QFont>

namespace lirva::app::screens::intro {

// The intro's metrics, on the theme's 4/8 grid, and its type.
struct IntroStyle {
    // At this width the artwork stands beside the copy.
    static constexpr int kWideFrom = 700;
    // Below this height the artwork is smaller.
    static constexpr int kShortBelow = 520;
    // Below this width the buttons lose their icons and the spinner its text.
    static constexpr int kNarrowBelow = 420;
    static constexpr int kArtworkShort = 176;
    static constexpr int kArtworkWide = 330;
    static constexpr int kArtworkDefault = 244;
    static constexpr int kCopyMaxWidth = 420;
    static constexpr int kCardMaxWidth = 980;
    static constexpr int kLogoShort = 24;
    static constexpr int kLogoDefault = 29;
    static constexpr int kLogoWide = 34;
    static constexpr int kMargin = 24;
    static constexpr int kCompactMargin = 16;
    static constexpr int kGap = 24;
    static constexpr int kCompactGap = 16;
    static constexpr int kCopyGap = 12;
    static constexpr int kAccentBarWidth = 32;
    static constexpr int kAccentBarHeight = 4;
    static constexpr int kTitleArrow = 24;
    static constexpr int kTaglineGlyph = 18;
    static constexpr int kIconGap = 8;
    static constexpr int kControlsGap = 12;

    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme, bool compact) {
        ui::theme::TextStyle style = compact ? theme.text.headlineSmall : theme.text.headlineMedium;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont bodyFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodyLarge);
    }
    [[nodiscard]] static QFont taglineFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleSmall;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont noteFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodyMedium);
    }
};

} // namespace lirva::app::screens::intro
