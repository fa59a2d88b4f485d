/*
 * Collects the fixed sizes, limits and theme-derived fonts and tones that the genre editor and the
 * year view share, so that both keep the same look; it holds no state.
 */
#pragma once

#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace lirva::app::screens::listening_filter {

// The listening filter screens' metrics and tones, on the theme's 4/8 grid.
struct ListeningFilterStyle {
    // The page of its own (not embedded).
    static constexpr int kPageSide = 16;
    static constexpr int kPageTop = 8;
    static constexpr int kPageBottom = 24;
    static constexpr int kBarHeight = 56;
    static constexpr int kBarLeading = 60;
    static constexpr int kMaxWidth = 780;
    static constexpr int kSectionGap = 16;
    static constexpr int kSectionInset = 12;
    static constexpr int kLineGap = 4;
    // Genre editor.
    static constexpr int kEditorGap = 12;
    // Used between pills and also between a group's heading and its content.
    static constexpr int kPillGap = 6;
    static constexpr int kSkeletonPillWidth = 80;
    static constexpr int kSkeletonPillHeight = 32;
    static constexpr int kSearchDebounceMs = 600;
    static constexpr int kSearchOpenMs = 260;
    // Year view.
    static constexpr int kYearMin = 1800;
    // Twice this, 72, is the least height of the loaders in both the genre and the year view.
    static constexpr int kSliderHeight = 36;
    // Narrower than this, the year fields stack: 359 stacks them, 360 keeps them in a row.
    static constexpr int kFieldsStackWidth = 360;
    static constexpr int kFieldsGap = 8;
    static constexpr int kArrowGlyph = 16;
    static constexpr qreal kArrowOpacity = 0.42;
    // Typed text of any other length is not taken as a year.
    static constexpr int kYearLength = 4;

    [[nodiscard]] static QColor secondaryLabel(const ui::theme::AppTheme &theme) {
        return theme.colors.onSurfaceVariant;
    }
    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme) {
        // A copy, so the heavier weight stays out of the theme's own style.
        ui::theme::TextStyle style = theme.text.titleMedium;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont headingFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.labelLarge;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont countFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.bodySmall;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
};

} // namespace lirva::app::screens::listening_filter
