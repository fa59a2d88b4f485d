/*
 * Collects the fixed sizes of the now-playing page together with small functions that derive its
 * fonts and colours from a given theme. All members are static, so no instance is needed and
 * nothing is cached. A widget that stores a returned font or colour therefore has to ask again
 * after a theme change, while the sizes are compile-time constants that stay the same in every
 * theme.
 */
#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace lirva::app::screens::now_playing {

// The now-playing page's metrics, on the theme's 4/8 grid, and its type and
// tones, all from the theme.
struct NowPlayingStyle {
    // Toolbars.
    static constexpr int kWideToolbarHeight = 64;
    static constexpr int kCompactRowHeight = 44;
    static constexpr int kToolbarPadding = 16;
    static constexpr int kTitleMinHeight = 44;
    static constexpr int kSharedSpacer = 28;
    static constexpr int kShareSlot = 44;
    static constexpr int kShareMenuMinWidth = 220;
    static constexpr int kShareMenuRow = 48;
    // Wide layout panels.
    static constexpr int kPanelMargin = 16;
    static constexpr int kPanelGap = 16;
    static constexpr int kPanelRadius = 24;
    static constexpr int kPanelPadding = 16;
    // Used as stretch factors, 5 and 6 split the width left over after margins and gap: of 1100
    // pixels the player panel gets 500 and the queue panel 600.
    static constexpr int kPlayerPanelFlex = 5;
    static constexpr int kQueuePanelFlex = 6;
    static constexpr int kQueueEndSpace = 16;
    // Header.
    static constexpr int kSideColumn = 52;
    static constexpr int kArtworkRadius = 16;
    static constexpr int kCloudInset = 8;
    static constexpr int kCloudHeight = 28;
    // More than half of kCloudHeight: QPainter holds a rounded rectangle's radius to half the
    // side, so a shape of that height gets fully round ends.
    static constexpr int kCloudRadius = 60;
    static constexpr int kCloudPadding = 12;
    static constexpr int kTitleSideMargin = 16;
    static constexpr int kHeaderGap = 12;
    static constexpr int kArtistButton = 44;
    static constexpr int kArtistGlyph = 24;
    static constexpr int kSpinner = 32;
    static constexpr int kWideControlsWidth = 320;
    static constexpr int kWidePrevNext = 36;
    static constexpr int kWidePlayIcon = 28;
    static constexpr int kWidePlaySize = 54;
    static constexpr int kPrevNextPortrait = 42;
    static constexpr int kPrevNextLandscape = 36;
    static constexpr int kTransportGapPortrait = 16;
    static constexpr int kTransportGapLandscape = 8;
    static constexpr int kPlayIconSmall = 32;
    static constexpr int kPlaySizeSmall = 52;
    static constexpr int kPlayIconLarge = 42;
    // Leaves 13 pixels on each side of a centred 42-pixel glyph; the small pair leaves 10. Change
    // glyph and disc together to keep these margins.
    static constexpr int kPlaySizeLarge = 68;
    static constexpr int kModesTopPortrait = 8;
    static constexpr int kModesTopLandscape = 4;
    static constexpr int kModesGapPortrait = 32;
    static constexpr int kModesGapLandscape = 16;
    static constexpr int kPositionBarHeight = 4;
    static constexpr int kStatusDot = 8;
    static constexpr int kStatusGlyph = 16;
    static constexpr int kPillHeight = 28;
    // Half of kPillHeight, which makes the ends full semicircles; a new height needs a new radius.
    static constexpr int kPillRadius = 14;
    // Queue.
    static constexpr int kQueueHeaderHeight = 56;
    static constexpr int kQueueGlyph = 24;
    static constexpr int kInfiniteMinWidth = 44;
    static constexpr int kInfiniteMinHeight = 40;
    static constexpr int kInfiniteGap = 8;
    // The storefront card.
    static constexpr int kStoreCardMaxWidth = 480;
    static constexpr int kStoreCardPadding = 24;
    static constexpr int kStoreCardGap = 12;
    static constexpr int kStoreGlyph = 40;
    static constexpr int kNoticeHeight = 56;
    static constexpr int kNoticeGlyph = 24;
    // Backdrop: the artwork is blurred from a small picture.
    static constexpr int kBackdropPixels = 48;
    // To be read against the 48 pixels above: 6 is an eighth of that edge. Changing the picture's
    // size without the sigma changes how soft the backdrop looks.
    static constexpr double kBackdropSigma = 6.0;
    // The least the veil hides; more where the texts over it need it.
    static constexpr double kVeilOpacity = 0.6;
    // Below this width the toolbar is the compact one.
    static constexpr int kWideToolbarFrom = 600;
    // The same number as the constant of this name in now_playing_rules.cpp, which picks the
    // sideways phone layout. The two are separate definitions, so a change belongs in both.
    static constexpr int kMobileBelow = 441;
    static constexpr int kSmallMobileUpTo = 375;

    // The rating hint's floating row.
    static constexpr int kHintGlyph = 20;
    static constexpr int kHintGap = 8;
    static constexpr int kHintPadding = 8;
    [[nodiscard]] static QFont hintFont(const ui::theme::AppTheme &theme) {
        // The style is copied before its weight is set, so the theme's own titleSmall stays as it
        // is for other users.
        ui::theme::TextStyle style = theme.text.titleSmall;
        style.weight = QFont::Bold;
        return theme.font(style);
    }

    [[nodiscard]] static QFont titleFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleMedium;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont songFont(const ui::theme::AppTheme &theme) {
        ui::theme::TextStyle style = theme.text.titleLarge;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QFont secondaryFont(const ui::theme::AppTheme &theme) {
        // Taken from the theme with its own weight, unlike the title fonts, which force bold.
        return theme.font(theme.text.bodyMedium);
    }
    [[nodiscard]] static QFont smallFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.labelMedium);
    }
    [[nodiscard]] static QFont headlineFont(const ui::theme::AppTheme &theme) {
        return theme.font(theme.text.headlineSmall);
    }
    [[nodiscard]] static QFont queueTitleFont(const ui::theme::AppTheme &theme) {
        // Gives the same font as songFont, yet either can be changed without touching the other.
        ui::theme::TextStyle style = theme.text.titleLarge;
        style.weight = QFont::Bold;
        return theme.font(style);
    }
    [[nodiscard]] static QColor dimmed(const ui::theme::AppTheme &theme) { return theme.hint; }
    // The frosted panels: the surface, translucent, with a hairline.
    [[nodiscard]] static QColor panelFill(const ui::theme::AppTheme &theme) {
        QColor fill = theme.colors.surface;
        // setAlphaF replaces the alpha the surface colour came with rather than multiplying it, so
        // the panel is 55 per cent opaque in any theme.
        fill.setAlphaF(0.55);
        return fill;
    }
    [[nodiscard]] static QColor panelBorder(const ui::theme::AppTheme &theme) {
        return theme.colors.outlineVariant;
    }
    // The black cover over the artwork while something loads.
    [[nodiscard]] static QColor coverFill(const ui::theme::AppTheme &theme) {
        // A copy again: the theme's scrim keeps its own alpha, and only the returned colour is set
        // to half.
        QColor fill = theme.colors.scrim;
        fill.setAlphaF(0.5);
        return fill;
    }
    [[nodiscard]] static QColor onCover(const ui::theme::AppTheme &theme) {
        // The argument has no influence on the result; callers can pass their current theme as
        // they do for the other tones.
        Q_UNUSED(theme);
        // White in both themes: the cover is dark in both.
        return ui::theme::AppTheme::dark().colors.onSurface;
    }
};

} // namespace lirva::app::screens::now_playing
