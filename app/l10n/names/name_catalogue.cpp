/*
 * Supplies country and language names to the shared message lookup, building a locale's table only
 * when it is needed. Loading a locale first registers its names with the message catalogue and
 * then makes that locale current. Registration hands over a callback rather than a table, and the
 * callback comes back here to build the table or reuse the one kept in built_. That map is changed
 * without a lock, so calls must stay on one thread.
 */
#include "app/l10n/names/name_catalogue.h"

#include "app/l10n/locale_name_rules.h"
#include "app/l10n/message_catalogue.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lirva::app::l10n::names {

namespace {

struct NameTableSource {
    const char *name;
    const data::NameTexts *texts;
};

// The 33 table names in code-point order, each with its data.
const std::array<NameTableSource, 33> &tableSources() {
    // Both Chinese locales name their own table over the one Traditional
    // text array: two lookups with their own locale names, one set of texts.
    static const std::array<NameTableSource, 33> kSources{{
        {"ar", &data::kArNames}, {"ca", &data::kCaNames},          {"cs", &data::kCsNames},
        {"da", &data::kDaNames}, {"de", &data::kDeNames},          {"el", &data::kElNames},
        {"en", &data::kEnNames}, {"es", &data::kEsNames},          {"fi", &data::kFiNames},
        {"fr", &data::kFrNames}, {"he", &data::kHeNames},          {"hi", &data::kHiNames},
        {"hr", &data::kHrNames}, {"hu", &data::kHuNames},          {"id", &data::kIdNames},
        {"it", &data::kItNames}, {"ja", &data::kJaNames},          {"ko", &data::kKoNames},
        {"ms", &data::kMsNames}, {"nl", &data::kNlNames},          {"no", &data::kNoNames},
        {"pl", &data::kPlNames}, {"pt", &data::kPtNames},          {"ro", &data::kRoNames},
        {"ru", &data::kRuNames}, {"sk", &data::kSkNames},          {"sv", &data::kSvNames},
        {"th", &data::kThNames}, {"tr", &data::kTrNames},          {"uk", &data::kUkNames},
        {"vi", &data::kViNames}, {"zh_Hans", &data::kZhHantNames}, {"zh_Hant", &data::kZhHantNames},
    }};
    return kSources;
}

} // namespace

const QList<LocaleId> &nameCatalogueLocales() {
    static const QList<LocaleId> kLocales = [] {
        QList<LocaleId> locales;
        for (const char *code : {"en", "ar", "ca", "cs", "da", "de", "el", "es", "fi", "fr", "he",
                                 "hi", "hr", "hu", "id", "it", "ja", "ko", "ms", "nl", "no", "pl",
                                 "pt", "ro", "ru", "sk", "sv", "th", "tr", "uk", "vi"}) {
            locales.append(LocaleId(QString::fromLatin1(code)));
        }
        // The Chinese locales need a script as well as a language, so they cannot come from the
        // list of bare codes; they bring its 31 entries to 33.
        locales.append(LocaleId(QStringLiteral("zh"), QStringLiteral("Hans")));
        locales.append(LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")));
        return locales;
    }();
    return kLocales;
}

const QStringList &nameTableNames() {
    static const QStringList kNames = [] {
        QStringList names;
        for (const NameTableSource &source : tableSources()) {
            names.append(QString::fromLatin1(source.name));
        }
        return names;
    }();
    return kNames;
}

// Comparing languages alone lets regional variants through: Portuguese with any region matches the
// plain "pt" entry.
bool isNameCatalogueLocale(const LocaleId &locale) {
    const QList<LocaleId> &locales = nameCatalogueLocales();
    return std::any_of(locales.cbegin(), locales.cend(), [&locale](const LocaleId &supported) {
        return supported.languageCode() == locale.languageCode();
    });
}

NameCatalogue &NameCatalogue::shared() {
    static NameCatalogue catalogue;
    return catalogue;
}

// Unknown names are not remembered, so built_ holds real tables only and its size is the number
// made. The returned pointer stays good for the life of the catalogue, because entries are never
// removed and each table sits in its own allocation.
const NameTable *NameCatalogue::findExact(const QString &tableName) {
    if (const auto built = built_.find(tableName); built != built_.end()) {
        return built->second.get();
    }
    const auto &sources = tableSources();
    const auto source = std::find_if(sources.begin(), sources.end(), [&](const auto &candidate) {
        return tableName == QLatin1String(candidate.name);
    });
    if (source == sources.end() || !source->texts) {
        return nullptr;
    }
    auto table = std::make_unique<NameTable>(tableName, *source->texts);
    const NameTable *made = table.get();
    built_.emplace(tableName, std::move(table));
    return made;
}

// Asking builds the table as a side effect, so a positive answer also raises builtTableCount().
bool NameCatalogue::messagesExistFor(const QString &tableName) {
    return findExact(tableName) != nullptr;
}

bool NameCatalogue::initializeMessages(const QString &localeName, MessageCatalogue &messages) {
    if (!locale_name_rules::isWellFormed(localeName)) {
        return false;
    }
    // This first pass matches against the list of names only, so nothing is built for a locale
    // that turns out to be registered already.
    const auto resolved = locale_name_rules::resolve(
        localeName, [](const QString &name) { return nameTableNames().contains(name); });
    if (!resolved) {
        return false;
    }
    // The finder runs inside registerMessages with the message catalogue's lock held, so it may
    // use this catalogue but must not touch `messages`.
    messages.registerMessages(*resolved, [this](const QString &canonicalName) {
        // The finder is given a canonical name, which need not be spelled like a table name, so it
        // is resolved again. The test used here builds the matching table, and findExact below
        // then just fetches it.
        const auto tableName = locale_name_rules::resolve(
            canonicalName, [this](const QString &name) { return messagesExistFor(name); });
        const NameTable *table = tableName ? findExact(*tableName) : nullptr;
        return table ? table->messageTable() : nullptr;
    });
    return true;
}

std::size_t NameCatalogue::builtTableCount() const {
    return built_.size();
}

LocalesLocalization LocalesLocalization::load(const LocaleId &locale, MessageCatalogue &messages,
                                              NameCatalogue &names) {
    const QString name = locale_name_rules::canonical(locale.catalogueName());
    // Registration comes before the name change because setCurrentLocaleName announces it, and a
    // listener that reads names at once should find them registered. The result is ignored on
    // purpose: the locale becomes current even when no name table fits.
    names.initializeMessages(name, messages);
    messages.setCurrentLocaleName(name);
    return {};
}

bool AppLocalizationDelegate::isSupported(const LocaleId &locale) {
    return isNameCatalogueLocale(locale);
}

LocalesLocalization AppLocalizationDelegate::load(const LocaleId &locale,
                                                  MessageCatalogue &messages,
                                                  NameCatalogue &names) {
    return LocalesLocalization::load(locale, messages, names);
}

} // namespace lirva::app::l10n::names
