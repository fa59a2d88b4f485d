/*
 * Parses text that may be absent, fills sizes into image URL templates and classifies ids by
 * prefix. The parsers report unusable input as an empty optional instead of an error, and share
 * one test that treats the word "null" as absent. The id tests are independent of each other, so
 * one id can satisfy two of them.
 */
#include "utils/x_string.h"

#include <array>
#include <cmath>

namespace lirva::utils {

namespace {

bool isNullWord(const QString &text) {
    return text.trimmed().toLower() == QStringLiteral("null");
}

void replaceFirst(QString &text, const QString &what, const QString &with) {
    const qsizetype at = text.indexOf(what);
    if (at >= 0) {
        text.replace(at, what.size(), with);
    }
}

} // namespace

bool XNString::isNullOrEmpty(const std::optional<QString> &text, bool checkNullWord) {
    if (!text || text->isEmpty()) {
        return true;
    }
    // The word test trims but the emptiness test above does not, so a text of spaces alone is not
    // counted as empty.
    return checkNullWord && isNullWord(*text);
}

std::optional<QString> XNString::toValue(const std::optional<QString> &text) {
    if (isNullOrEmpty(text, true)) {
        return std::nullopt;
    }
    return text;
}

std::optional<qint64> XNString::toInt(const std::optional<QString> &text, int radix) {
    if (!text || isNullWord(*text)) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // Both trailing garbage and a value outside 64 bits clear ok, so "12a" in radix 10 gives
    // nothing, while "ff" in radix 16 gives 255.
    const qint64 value = trimmed.toLongLong(&ok, radix);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> XNString::toDouble(const std::optional<QString> &text) {
    if (!text || isNullWord(*text)) {
        return std::nullopt;
    }
    bool ok = false;
    // Empty or blank text needs no check of its own here, since the conversion fails on it.
    const double value = text->trimmed().toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QString XString::imageUrl(const QString &templateUrl, double size) {
    // Truncation drops the fraction instead of rounding: 300.9 is written as "300", for both width
    // and height.
    const QString edge = QString::number(static_cast<qint64>(std::trunc(size)));
    QString url = templateUrl;
    replaceFirst(url, QStringLiteral("{w}"), edge);
    replaceFirst(url, QStringLiteral("{h}"), edge);
    return url;
}

bool XNAppleString::isSpotifyType(const std::optional<QString> &id) {
    return id &&
           (id->startsWith(QStringLiteral("sp.p-")) || id->startsWith(QStringLiteral("sp.a-")));
}

bool XNAppleString::isAlbum(const std::optional<QString> &id) {
    if (!id) {
        return false;
    }
    bool ok = false;
    (void)id->toLongLong(&ok, 10);
    // An id that parses wholly as a decimal integer counts as an album, as does the "sp.a-"
    // prefix: "1440" and "sp.a-7" both pass, "pl.7" does not.
    return ok || id->startsWith(QStringLiteral("sp.a-"));
}

bool XNAppleString::isPlaylist(const std::optional<QString> &id) {
    if (!id) {
        return false;
    }
    static const std::array<QString, 5> kPrefixes{QStringLiteral("sp.p-"), QStringLiteral("pl."),
                                                  QStringLiteral("p."), QStringLiteral("lv.a-"),
                                                  QStringLiteral("ai.m-")};
    for (const QString &prefix : kPrefixes) {
        if (id->startsWith(prefix)) {
            return true;
        }
    }
    // This id must match in full, whereas the entries above need only match the start; all
    // comparisons are case-sensitive.
    return *id == QStringLiteral("id.all");
}

} // namespace lirva::utils
