#include "app/l10n/locale_name_rules.h"

#include <array>
#include <utility>

namespace lirva::app::l10n::locale_name_rules {

namespace {

bool isSeparator(QChar c) {
    return c == u'-' || c == u'_';
}

} // namespace

std::optional<qsizetype> separatorIndex(const QString &name) {
    if (name.size() <= 2) {
        return std::nullopt;
    }
    if (isSeparator(name.at(2))) {
        return 2;
    }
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
