#pragma once

#include "app/l10n/locale_id.h"
#include "app/l10n/names/name_table.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <memory>

namespace lirva::app::l10n {
class MessageCatalogue;
}

namespace lirva::app::l10n::names {

// The 33 locales of the country and language names, English first, then the
// two Chinese scripts last: the interface languages without "be", "ka", "kk",
// "lt" and "sr".
[[nodiscard]] const QList<LocaleId> &nameCatalogueLocales();
// The 33 table names in code-point order ("ar" ... "zh_Hant").
[[nodiscard]] const QStringList &nameTableNames();
// True when the language code (deprecated codes already in their current
// form) equals that of one of the 33 locales; script and region are not compared.
[[nodiscard]] bool isNameCatalogueLocale(const LocaleId &locale);

// The country and language names: one table per locale, each made on its
// first use and kept for the life of the catalogue. It shares the message
// catalogue's lookup and current locale name; since the message catalogue
// loads every locale first, a name registered there keeps its table and this
// catalogue adds none. Used on the UI thread only.
class NameCatalogue {
public:
    NameCatalogue() = default;
    NameCatalogue(const NameCatalogue &) = delete;
    NameCatalogue &operator=(const NameCatalogue &) = delete;

    // The names of the application, created on first use.
    [[nodiscard]] static NameCatalogue &shared();

    // The table of exactly that name (no canonical form, case included),
    // made on the first call; null for any other name. "zh_Hans" and
    // "zh_Hant" are two tables with their own names over one set of texts.
    [[nodiscard]] const NameTable *findExact(const QString &tableName);
    [[nodiscard]] bool messagesExistFor(const QString &tableName);

    // Resolves the name against the 33 table names (the name, its canonical
    // form, its language part, their code swaps) and asks `messages` to
    // register that table under the resolved name. False when no table name
    // fits; true otherwise, also when the name was registered already.
    bool initializeMessages(const QString &localeName, MessageCatalogue &messages);

    // How many tables have been made so far.
    [[nodiscard]] std::size_t builtTableCount() const;

private:
    std::map<QString, std::unique_ptr<NameTable>> built_;
};

// What loading the names for a locale gives the interface: nothing to read,
// the names being asked for by key through the shared lookup.
class LocalesLocalization {
public:
    // Registers the locale's names (LocaleId::catalogueName in canonical
    // form) and sets that name as the shared current locale name, whether or
    // not a table fits.
    static LocalesLocalization load(const LocaleId &locale, MessageCatalogue &messages,
                                    NameCatalogue &names = NameCatalogue::shared());
};

// The names' part of loading a locale, asked after the message catalogue's.
class AppLocalizationDelegate {
public:
    [[nodiscard]] static bool isSupported(const LocaleId &locale);
    static LocalesLocalization load(const LocaleId &locale, MessageCatalogue &messages,
                                    NameCatalogue &names = NameCatalogue::shared());
    // Loaded names never go stale: only a new locale loads them again.
    [[nodiscard]] static bool shouldReload() { return false; }
};

} // namespace lirva::app::l10n::names
