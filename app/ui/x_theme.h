#pragma once

#include "app/ui/theme/text_theme.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>

#include <vector>

namespace lirva::app::apple {
struct Artwork;
}
namespace lirva::app::ui::theme {
struct AppTheme;
}

namespace lirva::app::ui {

struct TextShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;

    friend bool operator==(const TextShadow &, const TextShadow &) = default;
};

// A text style with the colour and shadows of text drawn over artwork.
struct DecoratedTextStyle {
    theme::TextStyle style;
    QColor color;
    std::vector<TextShadow> shadows;
};

// Text over artwork: colours that stay readable on the picture, and the
// standard height of a song row.
class XTheme {
public:
    explicit XTheme(const theme::AppTheme &theme) : theme_(theme) {}

    [[nodiscard]] std::vector<TextShadow> defaultShadow() const;
    [[nodiscard]] static QColor artworkTextColor(const apple::Artwork *artwork);
    [[nodiscard]] DecoratedTextStyle descriptionTextStyle(const apple::Artwork *artwork = nullptr,
                                                          bool onImage = true) const;
    [[nodiscard]] DecoratedTextStyle curatorTextStyle(const apple::Artwork *artwork) const;
    [[nodiscard]] DecoratedTextStyle songArtistTextStyle(const apple::Artwork *artwork,
                                                         bool greyedOut, bool primary,
                                                         bool secondary) const;
    [[nodiscard]] double songCardHeight(double textScale) const;

private:
    const theme::AppTheme &theme_;
};

// Estimated light: (L + 0.05)² > 0.15 with L the sRGB relative luminance.
[[nodiscard]] bool isEstimatedLight(const QColor &color);

} // namespace lirva::app::ui
