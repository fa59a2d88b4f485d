/*
 * Compile-time sizes and layout shares for the player bar, plus three fonts built from whatever
 * theme the caller passes. Nothing is stored here, so after a theme change the fonts must be asked
 * for again.
 */
#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtGui/QFont>

namespace lirva::app::screens::now_playing {

// The mini player's metrics, on the theme's 4/8 grid.
struct PlayControlStyle {
    static constexpr int kDivider = 1;
    static constexpr int kRowPadding = 12;
    static constexpr int kGap = 8;
    static constexpr int kNarrowPlayIcon = 24;
    static constexpr int kNarrowPlaySize = 40;
    static constexpr int kNarrowNextGlyph = 28;
    // The wide rows.
    static constexpr int kFullArtwork = 68;
    static constexpr int kCompactArtwork = 48;
    static constexpr int kArtworkRadius = 8;
    static constexpr int kRatingButton = 44;
    static constexpr int kRatingGlyph = 20;
    static constexpr int kFullPrevNextGlyph = 25;
    static constexpr int kFullPlayGlyph = 28;
    static constexpr int kFullPlayDisc = 54;
    static constexpr int kCompactPrevNextGlyph = 24;
    static constexpr int kCompactPlayGlyph = 25;
    static constexpr int kCompactPlayDisc = 48;
    static constexpr int kQueueGlyph = 22;
    // Leaves 16 over the 68 artwork, or 8 above and below when centred; the compact pair, 64 and
    // 48, leaves the same, so change height and artwork together.
    static constexpr int kFullRowHeight = 84;
    static constexpr int kCompactRowHeight = 64;
    // As stretch shares of 14, a 1400-wide row splits 500, 400, 500; equal outer shares keep the
    // transport centred.
    static constexpr int kSongFlex = 5;
    static constexpr int kTransportFlex = 4;
    static constexpr int kQueueFlex = 5;
    static constexpr double kRestingOpacity = 0.62;

    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme) {
        // A copy, so the bold weight stays out of the theme's own style.
        ui::theme::TextStyle style = theme.text.titleSmall;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont lineFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.bodySmall);
    }
    [[nodiscard]] static QFont queueFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.labelLarge);
    }
};

} // namespace lirva::app::screens::now_playing
