/*
 * Writes colours as hex text and reads them back. The QString parsers share one route: drop a
 * leading '#', add opaque alpha to six digits, then check and convert exactly eight. On bad text
 * toColor() returns nothing, while toRColor() throws. toColorUtf8() decodes bytes by itself, so a
 * change to the accepted forms must be made there too.
 */
#include "utils/color_extensions.h"

#include "utils/base_exception.h"

#include <cctype>

namespace lirva::utils {

namespace {

std::optional<QColor> fromArgbDigits(const QString &digits) {
    if (digits.size() != 8) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        // Checked before toUInt(), which would accept a "0x" prefix in base 16 and so let
        // "0x102030" pass as eight digits.
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return QColor::fromRgba(argb);
}

// "102030" becomes "FF102030"; any other length passes through for fromArgbDigits() to judge.
QString withAlpha(const QString &digits) {
    return digits.size() == 6 ? QStringLiteral("FF") + digits : digits;
}

} // namespace

QString ColorExtensions::colorCode(const QColor &color) {
    const auto channel = [](float value) {
        return QStringLiteral("%1")
            .arg(static_cast<int>(value * 255.0F), 2, 16, QLatin1Char('0'))
            .toUpper();
    };
    return channel(color.alphaF()) + channel(color.redF()) + channel(color.greenF()) +
           channel(color.blueF());
}

std::optional<QColor> MapOptStringToColor::toColor(const QString &text) {
    if (text == QStringLiteral("null")) {
        return std::nullopt;
    }
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    return fromArgbDigits(withAlpha(digits));
}

std::optional<QColor> MapOptStringToColor::toColorUtf8(std::string_view text) {
    // In ASCII text a byte is a character; any other byte belongs to a
    // character that is no hex digit, which `toColor` refuses as well.
    if (text == "null") {
        return std::nullopt;
    }
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Six digits shift the starting 0xFF up by 24 bits into the alpha place, so "102030" ends as
    // 0xFF102030. Eight digits fill the whole value themselves.
    uint argb = text.size() == 6 ? 0xFFU : 0U;
    for (const char c : text) {
        uint digit = 0;
        if (c >= '0' && c <= '9') {
            digit = uint(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        argb = (argb << 4U) | digit;
    }
    return QColor::fromRgba(argb);
}

QColor MapStringToColor::toRColor(const QString &text) {
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.startsWith(QStringLiteral("Color(0x"))) {
        // Skips the eight characters of "Color(0x" and drops the last one, the closing bracket:
        // "Color(0xFF102030)" has 17 characters, and 17 - 9 leaves the 8 digits.
        digits = digits.mid(8, digits.size() - 9);
    }
    const std::optional<QColor> color = fromArgbDigits(withAlpha(digits));
    if (!color) {
        throw WrongColorHexFormatException();
    }
    return *color;
}

} // namespace lirva::utils
