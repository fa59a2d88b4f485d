#pragma once

#include "app/l10n/message.h"
#include "app/l10n/message_table.h"
#include "app/l10n/plural_rules.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lirva::app::l10n {

// The registered message tables of the interface languages, the current
// locale name, and the lookup every text goes through. Tables are built on
// first use of their locale and kept for the life of the catalogue; a key
// that the current table lacks, or a locale without a table, yields the
// English text. Texts are read on the UI thread; deferred messages may be
// resolved from any thread, so the shared state is guarded.
class MessageCatalogue : public QObject {
    Q_OBJECT

public:
    // Produces the table of one of the 38 table names, or nothing when that
    // locale has no usable table (its texts then show in English).
    using TableSource = std::function<std::optional<MessageTable>(const QString &localeName)>;

    explicit MessageCatalogue(TableSource source = resourceTableSource(),
                              QObject *parent = nullptr);
    ~MessageCatalogue() override;

    // The catalogue of the application, created on first use.
    [[nodiscard]] static MessageCatalogue &shared();

    // Tables compiled into the program: ":/l10n/tables/<name>.json". A locale
    // whose file is absent has no table; entries that disagree with the key
    // list are logged and left out.
    [[nodiscard]] static TableSource resourceTableSource();

    // "en_US" until a locale is loaded.
    [[nodiscard]] QString currentLocaleName() const;
    // Announces a change through currentLocaleChanged. A name that is not a
    // well-formed locale id (locale_name_rules::isWellFormed) sets "en".
    void setCurrentLocaleName(const QString &localeName);

    // Resolves the name against the 38 table names (the name, its canonical
    // form, its language part, their code swaps) and registers that locale's
    // table under the resolved name and its canonical form. False when no
    // table name matches or the name is not a well-formed locale id; a name
    // already registered keeps its first table.
    bool initializeMessages(const QString &localeName);

    // Finds the table of another catalogue for a locale name (in canonical
    // form); null when that catalogue has none. It runs with the catalogue's
    // lock held and must not call back into the catalogue.
    using TableFinder =
        std::function<std::shared_ptr<const MessageTable>(const QString &canonicalName)>;

    // Registers a second catalogue's table in the same lookup, under a name
    // that catalogue has already resolved: the table the finder gives is
    // stored under the name and its canonical form. A name that is registered
    // already keeps its first table, whichever catalogue registered it, and
    // the finder does not run.
    void registerMessages(const QString &resolvedName, const TableFinder &finder);

    // Whether the exact table name has a table that could be built.
    [[nodiscard]] bool hasTable(const QString &tableName);

    // The text of `key` in the given locale (else the current one): the
    // table's message applied to the arguments, or `english` applied to them
    // when there is no table or no entry. English plural forms are always
    // chosen under the English plural rules. A name that is not a well-formed
    // locale id has no table, like an unknown locale.
    [[nodiscard]] QString lookup(const QString &key, const Message &english,
                                 const MessageArguments &arguments,
                                 const std::optional<QString> &localeName = std::nullopt);

    // The text of `key` from the registered table only: nothing when there is
    // no table or no entry. Throws std::invalid_argument when the arguments do
    // not fit the message.
    [[nodiscard]] std::optional<QString>
    findMessage(const QString &key, const MessageArguments &arguments,
                const std::optional<QString> &localeName = std::nullopt);

    // How many locales' plural rules the catalogue keeps besides the English
    // ones: at most kMaxCachedPluralRules, whatever names it is asked for.
    static constexpr std::size_t kMaxCachedPluralRules = 16;
    [[nodiscard]] std::size_t cachedPluralRulesCount() const;

signals:
    void currentLocaleChanged(const QString &localeName);

private:
    // The helpers below expect mutex_ to be held.
    std::shared_ptr<const MessageTable> findExact(const QString &tableName);
    std::shared_ptr<const MessageTable> tableForLookup(const QString &localeName);
    std::shared_ptr<const PluralRules> pluralRules(const QString &localeName);
    std::shared_ptr<const PluralRules> englishPluralRules();

    mutable QMutex mutex_;
    TableSource source_;
    QString currentLocaleName_;
    // Built tables by exact table name; null records a locale without one.
    std::map<QString, std::shared_ptr<const MessageTable>> builtTables_;
    // Created by the first successful initializeMessages.
    std::optional<QHash<QString, std::shared_ptr<const MessageTable>>> registry_;
    // The last locale name looked up and the table it resolved to.
    std::optional<QString> memoLocaleName_;
    std::shared_ptr<const MessageTable> memoTable_;
    // Rules by canonical locale name, emptied when full: a stream of names
    // from outside costs rebuilding, never unbounded memory.
    std::map<QString, std::shared_ptr<const PluralRules>> pluralRules_;
    std::shared_ptr<const PluralRules> englishPluralRules_;
};

} // namespace lirva::app::l10n
