#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::utils {

// Helpers on a text that may be absent.
class XNString {
public:
    // True for an absent or empty text; with `checkNullWord` also for a text
    // whose trimmed lower-case form is "null".
    [[nodiscard]] static bool isNullOrEmpty(const std::optional<QString> &text,
                                            bool checkNullWord = false);
    // The text, or nothing where `isNullOrEmpty(text, true)` holds.
    [[nodiscard]] static std::optional<QString> toValue(const std::optional<QString> &text);
    // The trimmed text as an integer in `radix`; nothing for the word "null" or
    // a text that is not one.
    [[nodiscard]] static std::optional<qint64> toInt(const std::optional<QString> &text,
                                                     int radix = 10);
    [[nodiscard]] static std::optional<double> toDouble(const std::optional<QString> &text);
};

class XString {
public:
    // Replaces the first "{w}" and then the first "{h}" with the integer part of `size`.
    [[nodiscard]] static QString imageUrl(const QString &templateUrl, double size);
};

// Tests that tell catalogue ids apart; all false for an absent id.
class XNAppleString {
public:
    [[nodiscard]] static bool isSpotifyType(const std::optional<QString> &id);
    [[nodiscard]] static bool isAlbum(const std::optional<QString> &id);
    [[nodiscard]] static bool isPlaylist(const std::optional<QString> &id);
};

} // namespace lirva::utils
