/*
 * Holds the message tables and current locale of an application and answers text lookups from
 * them, with the caller's English message as the last resort. initializeMessages or
 * registerMessages must first put a table in the registry; lookup and findMessage then resolve the
 * locale name against it and apply the message under that locale's plural rules. Tables, plural
 * rules and the latest name resolution are cached. The public methods guard this state with
 * mutex_, while the helpers expect their caller to hold it.
 */
#include "app/l10n/message_catalogue.h"

#include "app/l10n/locale_name_rules.h"
#include "app/l10n/supported_locales.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <exception>
#include <utility>

namespace lirva::app::l10n {

namespace {

Q_LOGGING_CATEGORY(lcCatalogue, "lirva.l10n")

const QString &englishRulesName() {
    static const QString kName = QStringLiteral("en");
    return kName;
}

} // namespace

// Until a locale is loaded the name is "en_US" and the registry does not exist, so lookup gives
// the English message.
MessageCatalogue::MessageCatalogue(TableSource source, QObject *parent)
    : QObject(parent), source_(std::move(source)), currentLocaleName_(QStringLiteral("en_US")) {}

MessageCatalogue::~MessageCatalogue() = default;

MessageCatalogue &MessageCatalogue::shared() {
    static MessageCatalogue catalogue;
    return catalogue;
}

MessageCatalogue::TableSource MessageCatalogue::resourceTableSource() {
    return [](const QString &localeName) -> std::optional<MessageTable> {
        QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(localeName));
        // A locale without a table is an ordinary case and is logged at debug level; a table that
        // exists but cannot be opened is a warning.
        if (!file.exists()) {
            qCDebug(lcCatalogue) << "No message table for" << localeName;
            return std::nullopt;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcCatalogue) << "Cannot read the message table of" << localeName;
            return std::nullopt;
        }
        auto result = MessageTable::fromJson(file.readAll());
        // Problems are only logged; the table the parser produced, if it produced one, is still
        // returned.
        for (const QString &problem : std::as_const(result.problems)) {
            qCWarning(lcCatalogue) << "Message table" << localeName << problem;
        }
        return std::move(result.table);
    };
}

QString MessageCatalogue::currentLocaleName() const {
    const QMutexLocker lock(&mutex_);
    return currentLocaleName_;
}

void MessageCatalogue::setCurrentLocaleName(const QString &localeName) {
    const QString name =
        locale_name_rules::isWellFormed(localeName) ? localeName : englishRulesName();
    {
        const QMutexLocker lock(&mutex_);
        // Setting the same name again emits nothing, so listeners hear real changes only. A
        // malformed name has already become "en" here: "en_ISO" is one, since a region has two
        // letters or three digits.
        if (name == currentLocaleName_) {
            return;
        }
        currentLocaleName_ = name;
    }
    // Emitted after the inner block has released mutex_, because a directly connected slot may
    // call lookup, which locks it.
    emit currentLocaleChanged(name);
}

bool MessageCatalogue::initializeMessages(const QString &localeName) {
    if (!locale_name_rules::isWellFormed(localeName)) {
        return false;
    }
    // Resolves against the list of table names alone, without building a table. If "de" is listed
    // and "de_AT" is not, "de_AT" resolves to "de".
    const auto resolved = locale_name_rules::resolve(
        localeName, [](const QString &name) { return tableLocaleNames().contains(name); });
    if (!resolved) {
        return false;
    }
    const QMutexLocker lock(&mutex_);
    if (!registry_) {
        registry_.emplace();
    }
    if (registry_->contains(*resolved)) {
        return true;
    }
    const QString canonicalName = locale_name_rules::canonical(*resolved);
    // This second resolution builds tables as it goes and stops at the first that succeeds. If
    // building "pt_BR" fails and "pt" works, the "pt" table is registered under "pt_BR".
    const auto tableName = locale_name_rules::resolve(
        canonicalName, [this](const QString &name) { return findExact(name) != nullptr; });
    const auto table = tableName ? findExact(*tableName) : nullptr;
    if (table) {
        registry_->insert(*resolved, table);
        registry_->insert(canonicalName, table);
        // Any remembered resolution may now find a table it could not before
        // (pt_BR resolves to a newly registered "pt"), so forget it.
        memoLocaleName_.reset();
        memoTable_.reset();
    }
    // True means that the name resolved to a listed table, not that the table could be built;
    // after a failed build the registry has no entry for it.
    return true;
}

void MessageCatalogue::registerMessages(const QString &resolvedName, const TableFinder &finder) {
    const QMutexLocker lock(&mutex_);
    if (!registry_) {
        registry_.emplace();
    }
    // The first registration of a name wins; later ones return without calling their finder.
    if (registry_->contains(resolvedName) || !finder) {
        return;
    }
    const QString canonicalName = locale_name_rules::canonical(resolvedName);
    // The finder runs with mutex_ held, so a slow one keeps other threads' lookups waiting.
    const auto table = finder(canonicalName);
    if (table) {
        registry_->insert(resolvedName, table);
        registry_->insert(canonicalName, table);
        memoLocaleName_.reset();
        memoTable_.reset();
    }
}

bool MessageCatalogue::hasTable(const QString &tableName) {
    const QMutexLocker lock(&mutex_);
    return findExact(tableName) != nullptr;
}

std::shared_ptr<const MessageTable> MessageCatalogue::findExact(const QString &tableName) {
    // Unlisted names stop here, so builtTables_ cannot grow beyond the list of table names.
    if (!tableLocaleNames().contains(tableName)) {
        return nullptr;
    }
    if (const auto built = builtTables_.find(tableName); built != builtTables_.end()) {
        return built->second;
    }
    std::shared_ptr<const MessageTable> table;
    try {
        if (auto made = source_ ? source_(tableName) : std::nullopt) {
            table = std::make_shared<const MessageTable>(std::move(*made));
        }
    } catch (const std::exception &error) {
        qCWarning(lcCatalogue) << "Building the message table of" << tableName
                               << "failed:" << error.what();
    }
    // A failure is stored as null, so a missing or broken table is tried once per catalogue and
    // not on every lookup.
    builtTables_.emplace(tableName, table);
    return table;
}

std::shared_ptr<const MessageTable> MessageCatalogue::tableForLookup(const QString &localeName) {
    if (!registry_) {
        return nullptr;
    }
    // Remembers one name, which spares repeated lookups in the same locale the resolution. A null
    // result is remembered as well, hence the resets when a table is registered.
    if (memoLocaleName_ == localeName) {
        return memoTable_;
    }
    const auto resolved = locale_name_rules::resolve(
        localeName, [this](const QString &name) { return registry_->contains(name); });
    memoLocaleName_ = localeName;
    // An unresolved name is not in the registry, so value() yields null for it.
    memoTable_ = registry_->value(resolved.value_or(localeName));
    return memoTable_;
}

std::shared_ptr<const PluralRules> MessageCatalogue::pluralRules(const QString &localeName) {
    // Keyed by canonical name, so "en-us" and "en_US" share one entry.
    const QString name = locale_name_rules::canonical(localeName);
    if (const auto it = pluralRules_.find(name); it != pluralRules_.end()) {
        return it->second;
    }
    // At the limit the whole cache is emptied instead of evicting one entry. Rules already handed
    // out survive through their shared pointers.
    if (pluralRules_.size() >= kMaxCachedPluralRules) {
        pluralRules_.clear();
    }
    auto rules = std::make_shared<const PluralRules>(name);
    pluralRules_.emplace(name, rules);
    return rules;
}

// Kept outside the capped cache, so clearing that one does not discard the rules each English
// fallback needs.
std::shared_ptr<const PluralRules> MessageCatalogue::englishPluralRules() {
    if (!englishPluralRules_) {
        englishPluralRules_ = std::make_shared<const PluralRules>(englishRulesName());
    }
    return englishPluralRules_;
}

std::size_t MessageCatalogue::cachedPluralRulesCount() const {
    const QMutexLocker lock(&mutex_);
    return pluralRules_.size();
}

QString MessageCatalogue::lookup(const QString &key, const Message &english,
                                 const MessageArguments &arguments,
                                 const std::optional<QString> &localeName) {
    const QMutexLocker lock(&mutex_);
    const QString locale = localeName.value_or(currentLocaleName_);
    if (locale_name_rules::isWellFormed(locale)) {
        if (const auto table = tableForLookup(locale)) {
            if (const Message *message = table->find(key)) {
                // The plural rules follow the requested locale, not the table found: "pt_PT"
                // served by a "pt" table still uses the rules of "pt_PT". An exception for bad
                // arguments reaches the caller, and the locker releases mutex_ on the way.
                return message->apply(arguments, *pluralRules(locale));
            }
        }
    }
    // Reached for a malformed name, a locale without a table or a key the table lacks. English
    // rules go with the English text, whatever the locale.
    return english.apply(arguments, *englishPluralRules());
}

std::optional<QString> MessageCatalogue::findMessage(const QString &key,
                                                     const MessageArguments &arguments,
                                                     const std::optional<QString> &localeName) {
    if (key.isEmpty()) {
        return std::nullopt;
    }
    const QMutexLocker lock(&mutex_);
    const QString locale = localeName.value_or(currentLocaleName_);
    if (!locale_name_rules::isWellFormed(locale)) {
        return std::nullopt;
    }
    const auto table = tableForLookup(locale);
    // Unlike lookup, a missing table or key gives nothing, so the caller can tell an absent
    // message from a translated one.
    const Message *message = table ? table->find(key) : nullptr;
    if (!message) {
        return std::nullopt;
    }
    return message->apply(arguments, *pluralRules(locale));
}

} // namespace lirva::app::l10n
