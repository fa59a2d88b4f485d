#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>
#include <string_view>

namespace lirva::utils {

class ColorExtensions {
public:
    // Eight upper-case hex digits: alpha, red, green, blue.
    [[nodiscard]] static QString colorCode(const QColor &color);
};

class MapOptStringToColor {
public:
    // "#"-prefixed or bare six (opaque) or eight (alpha first) hex digits;
    // nothing for "null" or any other text.
    [[nodiscard]] static std::optional<QColor> toColor(const QString &text);
    // The same for UTF-8 text, read where it lies: a song's stored row holds
    // a dozen colours (its artwork's, its artist's and album's), and each
    // went through two or three texts of its own.
    [[nodiscard]] static std::optional<QColor> toColorUtf8(std::string_view text);
};

class MapStringToColor {
public:
    // As `toColor`, also accepting "Color(0x…)"; throws
    // `WrongColorHexFormatException` for anything else.
    [[nodiscard]] static QColor toRColor(const QString &text);
};

} // namespace lirva::utils
