/*
 * Holds the fixed set of interface languages in two forms, as locale ids and as message table
 * names, and checks a locale against the first. Both lists name the same 38 locales but in
 * different orders, so an index into one does not fit the other, and a language added to one
 * belongs in the other too.
 */
#include "app/l10n/supported_locales.h"

#include <algorithm>

namespace lirva::app::l10n {

const QList<LocaleId> &supportedLocales() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<LocaleId> kLocales = [] {
        QList<LocaleId> locales;
        for (const char *code :
             {"en", "ar", "be", "ca", "cs", "da", "de", "el", "es", "fi", "fr", "he",
              "hi", "hr", "hu", "id", "it", "ja", "ka", "kk", "ko", "lt", "ms", "nl",
              "no", "pl", "pt", "ro", "ru", "sk", "sr", "sv", "th", "tr", "uk", "vi"}) {
            locales.append(LocaleId(QString::fromLatin1(code)));
        }
        // Chinese is the one language listed twice, told apart by script; the other 36 entries
        // carry a language code alone.
        locales.append(LocaleId(QStringLiteral("zh"), QStringLiteral("Hans")));
        locales.append(LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")));
        return locales;
    }();
    return kLocales;
}

const QStringList &tableLocaleNames() {
    static const QStringList kNames{
        QStringLiteral("ar"),      QStringLiteral("be"),      QStringLiteral("ca"),
        QStringLiteral("cs"),      QStringLiteral("da"),      QStringLiteral("de"),
        QStringLiteral("el"),      QStringLiteral("en"),      QStringLiteral("es"),
        QStringLiteral("fi"),      QStringLiteral("fr"),      QStringLiteral("he"),
        QStringLiteral("hi"),      QStringLiteral("hr"),      QStringLiteral("hu"),
        QStringLiteral("id"),      QStringLiteral("it"),      QStringLiteral("ja"),
        QStringLiteral("ka"),      QStringLiteral("kk"),      QStringLiteral("ko"),
        QStringLiteral("lt"),      QStringLiteral("ms"),      QStringLiteral("nl"),
        QStringLiteral("no"),      QStringLiteral("pl"),      QStringLiteral("pt"),
        QStringLiteral("ro"),      QStringLiteral("ru"),      QStringLiteral("sk"),
        QStringLiteral("sr"),      QStringLiteral("sv"),      QStringLiteral("th"),
        QStringLiteral("tr"),      QStringLiteral("uk"),      QStringLiteral("vi"),
        QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant"),
    };
    return kNames;
}

bool isSupportedLocale(const LocaleId &locale) {
    const QList<LocaleId> &locales = supportedLocales();
    // Because just the language code counts, a "zh" locale matches whatever its script, and so
    // does a "pt" locale of any region.
    return std::any_of(locales.cbegin(), locales.cend(), [&locale](const LocaleId &supported) {
        return supported.languageCode() == locale.languageCode();
    });
}

} // namespace lirva::app::l10n
