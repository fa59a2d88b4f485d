#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

namespace lirva::app::core::theme {

// One text style: size and line height in logical pixels.
struct TextStyle {
    qreal size = 14;
    QFont::Weight weight = QFont::Normal;
    qreal lineHeight = 20;
    qreal letterSpacing = 0;

    // The style in `family` (with the app's fallbacks behind it).
    [[nodiscard]] QFont font(const QString &family) const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// How much larger than the type scale the desktop wants its text: its
// font size against the 14-pixel body size, between 1 and 2.
[[nodiscard]] qreal desktopTextScale();

// The type scale of both themes, from the largest display text to the
// smallest label.
struct TextTheme {
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    [[nodiscard]] static TextTheme standard();

    friend bool operator==(const TextTheme &, const TextTheme &) = default;
};

} // namespace lirva::app::core::theme
