/*
 * Normalizes platform locales into language, script and region codes and turns them back into
 * names and Qt locales. Replacement of old codes happens in the constructor, which fromQLocale
 * also goes through, so the name builders work on current codes. The parts are joined in toString,
 * on which toQLocale and catalogueName build.
 */
#include "app/l10n/locale_id.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <array>
#include <utility>

namespace lirva::app::l10n {

namespace {

using CodePair = std::pair<char16_t const *, char16_t const *>;

// Deprecated subtags of the language subtag registry that platforms still
// report, with their replacements.
constexpr std::array<CodePair, 5> kLanguageReplacements{{
    {u"in", u"id"},
    {u"iw", u"he"},
    {u"ji", u"yi"},
    {u"jw", u"jv"},
    {u"mo", u"ro"},
}};

constexpr std::array<CodePair, 6> kRegionReplacements{{
    {u"BU", u"MM"},
    {u"DD", u"DE"},
    {u"FX", u"FR"},
    {u"TP", u"TL"},
    {u"YD", u"YE"},
    {u"ZR", u"CD"},
}};

template <std::size_t N>
QString replaced(const QString &code, const std::array<CodePair, N> &table) {
    // The match is exact and case-sensitive: "iw" becomes "he", while "IW" is returned as it came.
    for (const auto &[deprecated, current] : table) {
        if (code == QStringView(deprecated)) {
            return QString::fromUtf16(current);
        }
    }
    return code;
}

} // namespace

LocaleId::LocaleId(const QString &languageCode, std::optional<QString> scriptCode,
                   std::optional<QString> countryCode)
    : languageCode_(replaced(languageCode, kLanguageReplacements))
    , scriptCode_(std::move(scriptCode))
    , countryCode_(countryCode ? std::optional(replaced(*countryCode, kRegionReplacements))
                               : std::nullopt) {}

LocaleId LocaleId::fromQLocale(const QLocale &locale) {
    const QString language = QLocale::languageToCode(locale.language());
    std::optional<QString> script;
    const QStringList subtags = locale.bcp47Name().split(u'-');
    // Starts at 1 to skip the language; a script is recognized by its four characters, as "Latn"
    // in "sr-Latn".
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        if (subtags.at(i).size() == 4) {
            script = subtags.at(i);
        }
    }
    std::optional<QString> country;
    // Without a territory the country stays absent rather than empty, a difference catalogueName
    // depends on.
    if (locale.territory() != QLocale::AnyTerritory) {
        country = QLocale::territoryToCode(locale.territory());
    }
    return LocaleId(language, script, country);
}

QString LocaleId::toString() const {
    QString name = languageCode_;
    if (scriptCode_) {
        name += u'_' + *scriptCode_;
    }
    if (countryCode_ && !countryCode_->isEmpty()) {
        name += u'_' + *countryCode_;
    }
    return name;
}

QLocale LocaleId::toQLocale() const {
    // "sr" with region "RS" becomes "sr_Latn_RS"; an explicit script, such as "Cyrl", is kept.
    if (languageCode_ == u"sr" && !scriptCode_) {
        return QLocale(LocaleId(languageCode_, QStringLiteral("Latn"), countryCode_).toString());
    }
    return QLocale(toString());
}

QString LocaleId::catalogueName() const {
    // An empty region drops the script too: "zh", "Hans" and "" give "zh", where toString gives
    // "zh_Hans".
    if (countryCode_ && countryCode_->isEmpty()) {
        return languageCode_;
    }
    return toString();
}

} // namespace lirva::app::l10n
