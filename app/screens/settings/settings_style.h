/*
 * Gathers the sizes and fonts the settings page and its sheets are drawn with. Each font is made
 * on call from the theme passed in, by taking one of its text styles and, where needed, changing
 * weight or size. Nothing is cached, so a widget has to ask again after a theme change.
 */
#pragma once

#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QFont>

namespace lirva::app::screens::settings {

// The settings page's and its sheets' metrics, on the theme's 4/8 grid.
struct SettingsStyle {
    // The column of the page, centred.
    static constexpr int kMaxWidth = 780;
    // Lies outside the column: with both sides counted, the column reaches its full 780 once the
    // body is 812 wide.
    static constexpr int kSide = 16;
    static constexpr int kTop = 8;
    static constexpr int kBottom = 32;
    static constexpr int kBarHeight = 56;
    // Serves both as the bar's side margin and as the space between arrow and title.
    static constexpr int kBarSide = 8;
    // Sheets: the storefront picker and the language chooser.
    static constexpr int kSheetPadding = 16;
    static constexpr int kSheetGap = 12;
    static constexpr int kSheetWidth = 520;
    // Applied as a minimum height, so the list may grow beyond it.
    static constexpr int kSheetListHeight = 420;
    // Separates list rows, and also spaces the text lines and the chip in the region card.
    static constexpr int kEntryGap = 4;
    static constexpr int kFlagBox = 42;
    // A font size that flagFont() puts in place of the style's own, not the side of a box.
    static constexpr int kFlagSize = 23;
    static constexpr int kFlagRadius = 12;
    static constexpr int kEntryRadius = 14;
    // A picker entry doubles this on its right side, giving 16 there and 8 on the others.
    static constexpr int kEntryPadding = 8;
    static constexpr int kEntryMinHeight = 44;
    static constexpr int kMark = 20;
    // The region card of the top charts.
    static constexpr int kCardMinHeight = 92;
    static constexpr int kCardPadding = 16;
    static constexpr int kCardRadius = 18;
    static constexpr int kChipPadding = 8;
    static constexpr int kChipGlyph = 16;
    static constexpr int kFlagFadeMs = 220;
    // Busy marks and the trailing action text of a row.
    static constexpr int kBusyMark = 20;
    static constexpr int kVersionGap = 4;

    // `style` is a copy, so the changed weight stays out of the theme. The other fonts that alter
    // a style work the same way.
    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleLarge;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont sheetTitleFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleMedium;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont bodyFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodyMedium);
    }
    // Starts from the same style as bodyFont(), so a picker entry marked as current differs in
    // weight and not in size.
    [[nodiscard]] static QFont strongFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.bodyMedium;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont smallFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodySmall);
    }
    [[nodiscard]] static QFont labelFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.labelSmall;
        style.weight = QFont::DemiBold;
        return theme.font(style);
    }
    // The current language in the chooser, and the others.
    [[nodiscard]] static QFont currentLanguageFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.titleMedium);
    }
    [[nodiscard]] static QFont languageFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.titleSmall);
    }
    // Meant for emoji flags; where letters stand in for them, the flag box uses strongFont().
    [[nodiscard]] static QFont flagFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.bodyMedium;
        style.size = kFlagSize;
        return theme.font(style);
    }
};

} // namespace lirva::app::screens::settings
