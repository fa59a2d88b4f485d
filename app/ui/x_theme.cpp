/*
 * Picks colours, shadows and sizes for text from the theme and the artwork's own colours.
 * artworkTextColor supplies the colour of curator lines and of descriptions on an image, while
 * songArtistTextStyle reads the artwork itself and falls back to on-surface. XTheme keeps a
 * reference to its theme, so the theme must outlive it.
 */
#include "app/ui/x_theme.h"

#include "app/apple/common/resource_values.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <cmath>

namespace lirva::app::ui {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, because the luminance weights apply to linear
// light: 0.5 becomes about 0.214.
double xThemeLinear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

bool isEstimatedLight(const QColor &color) {
    const double l = 0.2126 * xThemeLinear(color.redF()) + 0.7152 * xThemeLinear(color.greenF()) +
                     0.0722 * xThemeLinear(color.blueF());
    // Passes once l exceeds about 0.337, so mid grey at 0.214 counts as dark and gets white text.
    return (l + 0.05) * (l + 0.05) > 0.15;
}

std::vector<TextShadow> XTheme::defaultShadow() const {
    const QColor color = theme::faded(theme_.colors.surface, 0.10);
    constexpr double d = 0.2;
    return {
        {color, {-d, -d}, 1.5}, {color, {d, -d}, 1.5}, {color, {d, d}, 1.5}, {color, {-d, d}, 1.5}};
}

QColor XTheme::artworkTextColor(const apple::Artwork *artwork) {
    if (artwork != nullptr) {
        if (artwork->textColor1) {
            return *artwork->textColor1;
        }
        if (artwork->bgColor) {
            return isEstimatedLight(*artwork->bgColor) ? QColor(Qt::black) : QColor(Qt::white);
        }
    }
    return QColor(Qt::white);
}

DecoratedTextStyle XTheme::descriptionTextStyle(const apple::Artwork *artwork, bool onImage) const {
    DecoratedTextStyle s{theme_.text.bodySmall, theme_.colors.onSurface, {}};
    if (onImage) {
        s.color = artworkTextColor(artwork);
        s.shadows = defaultShadow();
    }
    return s;
}

DecoratedTextStyle XTheme::curatorTextStyle(const apple::Artwork *artwork) const {
    return {theme_.text.titleLarge, artworkTextColor(artwork), defaultShadow()};
}

DecoratedTextStyle XTheme::songArtistTextStyle(const apple::Artwork *artwork, bool greyedOut,
                                               bool primary, bool secondary) const {
    // primary wins when both flags are set, and greyedOut counts only in this branch.
    if (primary) {
        return {theme_.text.bodySmall, greyedOut ? theme_.disabled : theme_.colors.onSurface, {}};
    }
    if (secondary) {
        theme::TextStyle style = theme_.text.titleLarge;
        style.weight = QFont::Medium;
        // The brand colour as text: a deeper tone where it would not read.
        return {style, theme_.primaryText, {}};
    }
    DecoratedTextStyle s{theme_.text.titleLarge, theme_.colors.onSurface, defaultShadow()};
    if (artwork != nullptr && artwork->textColor1) {
        s.color = *artwork->textColor1;
    }
    // A known background swaps the default shadow for the artwork's own; when shadows() gives
    // none, the text has no shadow.
    if (artwork != nullptr && artwork->bgColor) {
        s.shadows.clear();
        for (const apple::ArtworkShadow &shadow :
             artwork->shadows().value_or(std::vector<apple::ArtworkShadow>{})) {
            s.shadows.push_back({shadow.color, shadow.offset, shadow.blurRadius});
        }
    }
    return s;
}

double XTheme::songCardHeight(double textScale) const {
    // The scale stretches the fixed 24 too: sizes 14 and 12 at scale 1.5 give 1.5 * 62 = 93.
    return textScale * (theme_.text.bodyMedium.size + 2 * theme_.text.bodySmall.size + 8 + 16);
}

} // namespace lirva::app::ui
