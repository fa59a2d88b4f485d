/*
 * Names the interface languages for the chooser and narrows the supported locales to a search
 * text. The label and the filter both take the native name from langDescription, which looks it up
 * in one constant table, so the key built there must match the table's spelling.
 */
#include "app/settings/language_choices.h"

#include "app/l10n/supported_locales.h"

#include <QtCore/QHash>

#include <algorithm>

namespace lirva::app::settings {

namespace {

// Built on the first call and shared afterwards. Keys must be upper case, with a script after a
// hyphen, because the lookup upper-cases its code; a key such as "zh-Hant" would not be found.
const QHash<QString, QString> &langDescriptions() {
    static const QHash<QString, QString> table{
        {QStringLiteral("EN"), QStringLiteral("English")},
        {QStringLiteral("AR"), QStringLiteral("عربى")},
        {QStringLiteral("BE"), QStringLiteral("Беларускі")},
        {QStringLiteral("CA"), QStringLiteral("Català")},
        {QStringLiteral("CS"), QStringLiteral("Čeština")},
        {QStringLiteral("DA"), QStringLiteral("Dansk")},
        {QStringLiteral("DE"), QStringLiteral("Deutsch")},
        {QStringLiteral("EL"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("ES"), QStringLiteral("Español")},
        {QStringLiteral("FI"), QStringLiteral("Suomalainen")},
        {QStringLiteral("FR"), QStringLiteral("Français")},
        {QStringLiteral("HE"), QStringLiteral("עִברִית")},
        {QStringLiteral("HI"), QStringLiteral("हिन्दी")},
        {QStringLiteral("HR"), QStringLiteral("Hrvatski")},
        {QStringLiteral("HU"), QStringLiteral("Magyar")},
        {QStringLiteral("ID"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("IT"), QStringLiteral("Italiano")},
        {QStringLiteral("JA"), QStringLiteral("日本語")},
        {QStringLiteral("KA"), QStringLiteral("ქართული")},
        {QStringLiteral("KK"), QStringLiteral("Қазақша")},
        {QStringLiteral("KO"), QStringLiteral("한국어")},
        {QStringLiteral("LT"), QStringLiteral("Lietuvių")},
        {QStringLiteral("MS"), QStringLiteral("Melayu")},
        {QStringLiteral("NL"), QStringLiteral("Nederlands")},
        {QStringLiteral("NO"), QStringLiteral("Norsk")},
        {QStringLiteral("PL"), QStringLiteral("Polski")},
        {QStringLiteral("PT"), QStringLiteral("Português")},
        {QStringLiteral("RO"), QStringLiteral("Română")},
        {QStringLiteral("RU"), QStringLiteral("Русский")},
        {QStringLiteral("SK"), QStringLiteral("Slovenský")},
        {QStringLiteral("SR"), QStringLiteral("Српски")},
        {QStringLiteral("SV"), QStringLiteral("Svenska")},
        {QStringLiteral("TH"), QStringLiteral("ไทย")},
        {QStringLiteral("TR"), QStringLiteral("Türkçe")},
        {QStringLiteral("UK"), QStringLiteral("Український")},
        {QStringLiteral("VI"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("ZH-HANS"), QStringLiteral("简体中文")},
        {QStringLiteral("ZH-HANT"), QStringLiteral("繁體中文")},
    };
    return table;
}

} // namespace

QString langDescription(const l10n::LocaleId &locale) {
    QString code = locale.languageCode();
    // "zh" with the script "Hant" becomes "ZH-HANT". There is no fallback to the bare language:
    // "sr" with "Latn" looks for "SR-LATN" and yields an empty name, although "SR" is listed.
    if (locale.scriptCode() && !locale.scriptCode()->isEmpty()) {
        code += QLatin1Char('-') + *locale.scriptCode();
    }
    return langDescriptions().value(code.toUpper());
}

// The script is not part of the visible code, so both Chinese locales start with "ZH - " and
// differ only in their names. A locale outside the table ends after the dash.
QString langLabel(const l10n::LocaleId &locale, bool upperCase) {
    const QString code =
        upperCase ? locale.languageCode().toUpper() : locale.languageCode().toLower();
    return code + QStringLiteral(" - ") + langDescription(locale);
}

// A match may lie anywhere in the code or the name: "en" fits English by its code and "Svenska" by
// its name. The query is not trimmed, so a space in it has to match too.
QList<l10n::LocaleId> filterLanguages(const QString &query) {
    QList<l10n::LocaleId> kept;
    for (const l10n::LocaleId &locale : l10n::supportedLocales()) {
        if (query.isEmpty() || locale.languageCode().toUpper().contains(query.toUpper()) ||
            langDescription(locale).toLower().contains(query.toLower())) {
            kept.append(locale);
        }
    }
    // Stable: the two Chinese locales share "zh" and keep the catalogue's
    // order, Simplified first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const l10n::LocaleId &a, const l10n::LocaleId &b) {
                         return a.languageCode() < b.languageCode();
                     });
    return kept;
}

} // namespace lirva::app::settings
