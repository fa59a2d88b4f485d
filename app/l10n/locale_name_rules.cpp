/*
 * Checks locale names and derives the alternative spellings under which a table may be known. The
 * functions keep no state and work on plain strings. A lookup goes through resolve, which builds
 * its candidates with canonical, languagePart and codeSwap and asks the caller's predicate about
 * each in turn. isWellFormed stands apart: resolve does not call it, so callers must check outside
 * names first.
 */
#include "app/l10n/locale_name_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lirva::app::l10n::locale_name_rules {

namespace {

bool isSeparator(QChar c) {
    return c == u'-' || c == u'_';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// True for empty text, so the subtag tests must check the length as well.
bool allOf(QStringView text, bool (*predicate)(QChar)) {
    return std::all_of(text.begin(), text.end(), predicate);
}

// Four letters are left out because that length marks a script.
bool isLanguageSubtag(QStringView subtag) {
    const qsizetype size = subtag.size();
    return ((size >= 2 && size <= 3) || (size >= 5 && size <= 8)) && allOf(subtag, isAsciiLetter);
}

bool isScriptSubtag(QStringView subtag) {
    return subtag.size() == 4 && allOf(subtag, isAsciiLetter);
}

bool isRegionSubtag(QStringView subtag) {
    return (subtag.size() == 2 && allOf(subtag, isAsciiLetter)) ||
           (subtag.size() == 3 && allOf(subtag, isAsciiDigit));
}

// A four-character variant must begin with a digit, as "1996" does; otherwise it could not be told
// from a script such as "Latn".
bool isVariantSubtag(QStringView subtag) {
    const auto isAlphanumeric = [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); };
    if (!std::all_of(subtag.begin(), subtag.end(), isAlphanumeric)) {
        return false;
    }
    return (subtag.size() >= 5 && subtag.size() <= 8) ||
           (subtag.size() == 4 && isAsciiDigit(subtag.front()));
}

} // namespace

bool isWellFormed(QStringView name) {
    static constexpr qsizetype kMaxLength = 64;
    if (name.isEmpty() || name.size() > kMaxLength) {
        return false;
    }
    // Subtags in their order; each kind after the language is optional.
    enum class Next {
        language,
        script,
        region,
        variant
    };
    Next next = Next::language;
    qsizetype start = 0;
    // The bound includes name.size() so that a trailing separator yields one more, empty subtag,
    // which no test accepts: "en_" is rejected. After a normal last subtag, start is size + 1 and
    // the loop ends.
    while (start <= name.size()) {
        qsizetype end = start;
        while (end < name.size() && !isSeparator(name.at(end))) {
            ++end;
        }
        const QStringView subtag = name.mid(start, end - start);
        if (next == Next::language) {
            if (!isLanguageSubtag(subtag)) {
                return false;
            }
            next = Next::script;
        } else if (next == Next::script && isScriptSubtag(subtag)) {
            // The state only moves forward, so a script cannot follow a region. "pt_BR" skips the
            // script step and goes from language directly to variant, where further variants may
            // repeat.
            next = Next::region;
        } else if (next != Next::variant && isRegionSubtag(subtag)) {
            next = Next::variant;
        } else if (isVariantSubtag(subtag)) {
            next = Next::variant;
        } else {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<qsizetype> separatorIndex(const QString &name) {
    if (name.size() <= 2) {
        return std::nullopt;
    }
    if (isSeparator(name.at(2))) {
        return 2;
    }
    // The size check guards at(3) for three-character names such as "fil".
    if (name.size() > 3 && isSeparator(name.at(3))) {
        return 3;
    }
    return std::nullopt;
}

QString canonical(const QString &name) {
    if (name == u"C") {
        return QStringLiteral("en_ISO");
    }
    if (name.size() <= 4) {
        return name;
    }
    const auto separator = separatorIndex(name);
    if (!separator) {
        return name;
    }
    const QString language = name.left(*separator);
    QString rest = name.mid(*separator + 1);
    // Only short rests are upper-cased, so script names keep their case. Just the first separator
    // is replaced: "zh-Hans-CN" becomes "zh_Hans-CN", and "es-419" becomes "es_419".
    if (rest.size() < 4) {
        rest = rest.toUpper();
    }
    return language + u'_' + rest;
}

QString languagePart(const QString &name) {
    if (name == u"invalid") {
        return QStringLiteral("in");
    }
    if (name.size() < 2) {
        return name;
    }
    if (const auto separator = separatorIndex(name)) {
        return name.left(*separator).toLower();
    }
    if (name.size() <= 3) {
        return name.toLower();
    }
    return name;
}

QString codeSwap(const QString &name) {
    static constexpr std::array<std::pair<char16_t const *, char16_t const *>, 4> kSwaps{
        {{u"iw", u"he"}, {u"fil", u"tl"}, {u"id", u"in"}, {u"no", u"nb"}}};
    // Compares the whole name in both directions, so "iw_IL" is not swapped; resolve covers that
    // case by swapping the language part too.
    for (const auto &[first, second] : kSwaps) {
        if (name == QStringView(first)) {
            return QString::fromUtf16(second);
        }
        if (name == QStringView(second)) {
            return QString::fromUtf16(first);
        }
    }
    return name;
}

std::optional<QString> resolve(const QString &name,
                               const std::function<bool(const QString &)> &isKnown) {
    const QString canonicalName = canonical(name);
    const QString language = languagePart(name);
    // Order is precedence, from the exact name to the most general. If only "he" is known, "iw_IL"
    // fails as name, canonical form and language "iw", then matches through codeSwap(language).
    // Repeated candidates merely cost another isKnown call.
    const std::array<QString, 7> candidates{
        name,
        canonicalName,
        language,
        codeSwap(name),
        codeSwap(language),
        codeSwap(canonicalName),
        QStringLiteral("fallback"),
    };
    for (const QString &candidate : candidates) {
        if (isKnown(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace lirva::app::l10n::locale_name_rules
