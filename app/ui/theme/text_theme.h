#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtGui/QFont>

namespace lirva::app::ui::theme {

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

// The families a text style draws in for the interface language
// `localeName` (a catalogue name such as "ja", "zh_Hant" or "zh_TW"), first
// to last. Chinese, Japanese and Korean put the CJK family with the Han
// forms of their language first (Traditional Chinese, Hong Kong's own,
// Simplified Chinese, Japanese, Korean), then the app's `family`; every other
// language puts the app's family first and the Japanese CJK family, which
// also draws kana in song titles, last. Thai and Devanagari follow the app's
// family in both.
[[nodiscard]] QStringList textFamilies(const QString &family, QStringView localeName);

// The interface language whose families every TextStyle::font() takes: the
// current locale of the app's message catalogue, which a change of language
// moves before anything is built again in it.
[[nodiscard]] QString textLanguage();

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

} // namespace lirva::app::ui::theme
