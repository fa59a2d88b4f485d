// Loading the names for a locale: which table name a locale resolves to, and
// that the messages of a locale always keep the table registered under it.
#include "app/l10n/message_catalogue.h"
#include "app/l10n/names/name_catalogue.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n::names {
namespace {

// A message catalogue with no tables of its own, unless one is given.
MessageCatalogue::TableSource appTables(QHash<QString, QString> germanMessages = {}) {
    // The map is captured by value because the returned source is called after appTables has
    // returned and its parameter is gone.
    return [germanMessages](const QString &name) -> std::optional<MessageTable> {
        // An empty map means that "de" has no messages either, which leaves that name free for the
        // name catalogue to register.
        if (name != QStringLiteral("de") || germanMessages.isEmpty()) {
            return std::nullopt;
        }
        QHash<QString, Message> messages;
        for (auto it = germanMessages.cbegin(); it != germanMessages.cend(); ++it) {
            messages.insert(it.key(), Message::fixed(it.value()));
        }
        return MessageTable(name, std::move(messages));
    };
}

// The locale is passed explicitly, so the answer shows which table is registered under that name,
// whatever the current locale is. It is nullopt when nothing is found.
std::optional<QString> nameIn(MessageCatalogue &messages, const char *key, const QString &locale) {
    return messages.findMessage(QString::fromLatin1(key), {}, locale);
}

// A region is dropped when the language has a table, so "de_DE" and "de-at" both answer under
// "de". Older or variant codes are mapped: "nb" to "no", "iw" to "he", "in" to "id". Chinese is
// accepted only with its script and no region: "zh_Hant" resolves, but "zh", "zh_CN" and
// "zh_Hant_TW" do not.
TEST(NameCatalogueTest, ResolvesLocaleNamesToTables) {
    const struct {
        const char *name;
        bool accepted;
        const char *lookupName; // where the registered table answers, or null
        const char *countryDe;  // its text of "country_DE"
    } cases[] = {
        {"de", true, "de", "Deutschland"},
        {"de_DE", true, "de", "Deutschland"},
        {"de-at", true, "de", "Deutschland"},
        {"en-us", true, "en", "Germany"},
        {"nb", true, "no", "Tyskland"},
        {"no", true, "no", "Tyskland"},
        {"pt_BR", true, "pt", "Alemanha"},
        {"hu", true, "hu", "Németország"},
        {"iw", true, "he", "\u05D2\u05B6\u05E8\u05DE\u05B8\u05E0\u05B4\u05D9\u05B8\u05D4"},
        {"in", true, "id", "Jerman"},
        {"ja_JP", true, "ja", "ドイツ"},
        {"zh_Hans", true, "zh_Hans", "德國"},
        {"zh_Hant", true, "zh_Hant", "德國"},
        {"zh", false, nullptr, nullptr},
        {"zh_CN", false, nullptr, nullptr},
        {"zh_Hant_TW", false, nullptr, nullptr},
        {"sr", false, nullptr, nullptr},
        {"be", false, nullptr, nullptr},
        {"", false, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // Both catalogues are new for each row. With shared ones, "de_DE" would find "de" already
        // registered by the row before, and the count would no longer speak for one name.
        MessageCatalogue messages(appTables());
        NameCatalogue names;
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(names.initializeMessages(name, messages), c.accepted) << c.name;
        if (c.lookupName) {
            EXPECT_EQ(names.builtTableCount(), 1U) << c.name;
            // The text is decoded as UTF-8 because many expected names lie outside ASCII, while
            // locale names are plain ASCII.
            EXPECT_EQ(nameIn(messages, "country_DE", QString::fromLatin1(c.lookupName)),
                      QString::fromUtf8(c.countryDe))
                << c.name;
        } else {
            // A refused name must not leave a table behind that was built for nothing.
            EXPECT_EQ(names.builtTableCount(), 0U) << c.name;
            EXPECT_EQ(nameIn(messages, "country_DE", name), std::nullopt) << c.name;
        }
    }
}

// The current name and the table are separate results of load. "de_DE" stays current in full
// although its table is registered under "de", and "zh_CN" becomes current although no table is
// built for it. An empty region counts as none, so "pt" gets no trailing underscore.
TEST(NameCatalogueTest, LoadSetsTheComputedNameAsTheCurrentOne) {
    const struct {
        LocaleId locale;
        const char *current;
        std::size_t tables;
    } cases[] = {
        {LocaleId(QStringLiteral("de")), "de", 1},
        {LocaleId(QStringLiteral("de"), std::nullopt, QStringLiteral("DE")), "de_DE", 1},
        {LocaleId(QStringLiteral("pt"), std::nullopt, QString()), "pt", 1},
        {LocaleId(QStringLiteral("iw")), "he", 1},
        {LocaleId(QStringLiteral("zh"), QStringLiteral("Hans")), "zh_Hans", 1},
        {LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")), "zh_Hant", 1},
        {LocaleId(QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")), "zh_CN", 0},
        {LocaleId(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")), "zh_Hant_TW",
         0},
    };
    for (const auto &c : cases) {
        MessageCatalogue messages(appTables());
        NameCatalogue names;
        AppLocalizationDelegate::load(c.locale, messages, names);
        EXPECT_EQ(messages.currentLocaleName(), QString::fromLatin1(c.current)) << c.current;
        EXPECT_EQ(names.builtTableCount(), c.tables) << c.current;
    }
}

TEST(NameCatalogueTest, NeverHidesTheMessagesOfALocale) {
    MessageCatalogue messages(appTables({{QStringLiteral("greeting"), QStringLiteral("Hallo")}}));
    NameCatalogue names;
    // The messages load first, as they do in the application.
    ASSERT_TRUE(messages.initializeMessages(QStringLiteral("de")));
    // "de" is already taken by the messages, so load must leave that table in place and only set
    // the current name.
    AppLocalizationDelegate::load(LocaleId(QStringLiteral("de")), messages, names);

    EXPECT_EQ(names.builtTableCount(), 0U);
    EXPECT_EQ(messages.currentLocaleName(), QStringLiteral("de"));
    EXPECT_EQ(messages.findMessage(QStringLiteral("greeting"), {}), QStringLiteral("Hallo"));
    // The price of that rule: the two tables are not merged, so country names cannot be found
    // under "de" here.
    EXPECT_EQ(nameIn(messages, "country_DE", QStringLiteral("de")), std::nullopt);
}

// The reverse order of the test above: the names register first, and the later messages for "de"
// must not replace them.
TEST(NameCatalogueTest, KeepsTheFirstTableRegisteredUnderAName) {
    MessageCatalogue messages(appTables({{QStringLiteral("greeting"), QStringLiteral("Hallo")}}));
    NameCatalogue names;
    ASSERT_TRUE(names.initializeMessages(QStringLiteral("de"), messages));
    ASSERT_EQ(names.builtTableCount(), 1U);
    // Kept to compare addresses later: registering again must not rebuild the table or move it.
    const NameTable *german = names.findExact(QStringLiteral("de"));

    // Registering again, by either catalogue, changes nothing.
    EXPECT_TRUE(names.initializeMessages(QStringLiteral("de"), messages));
    EXPECT_TRUE(messages.initializeMessages(QStringLiteral("de")));
    EXPECT_EQ(names.builtTableCount(), 1U);
    EXPECT_EQ(names.findExact(QStringLiteral("de")), german);
    // Two calls must give the same message table, not a new one each time.
    EXPECT_EQ(german->messageTable(), german->messageTable());
    EXPECT_EQ(nameIn(messages, "country_DE", QStringLiteral("de")), QStringLiteral("Deutschland"));
    // The names, registered first, hold "de": its messages are not found there.
    EXPECT_EQ(messages.findMessage(QStringLiteral("greeting"), {}, QStringLiteral("de")),
              std::nullopt);
}

// No name is resolved here: "de_DE" and "nb" find nothing, although initializeMessages accepts
// both.
TEST(NameCatalogueTest, FindsTablesByTheirExactName) {
    NameCatalogue names;
    EXPECT_EQ(names.findExact(QStringLiteral("DE")), nullptr);
    EXPECT_EQ(names.findExact(QStringLiteral("de_DE")), nullptr);
    EXPECT_EQ(names.findExact(QStringLiteral("nb")), nullptr);
    EXPECT_EQ(names.findExact(QString()), nullptr);
    // Failed lookups build nothing; the first successful one below builds its table, and the
    // repeat returns the same object, leaving the count at one.
    EXPECT_EQ(names.builtTableCount(), 0U);
    const NameTable *norwegian = names.findExact(QStringLiteral("no"));
    ASSERT_NE(norwegian, nullptr);
    EXPECT_EQ(norwegian->localeName(), QStringLiteral("no"));
    EXPECT_EQ(names.findExact(QStringLiteral("no")), norwegian);
    EXPECT_EQ(names.builtTableCount(), 1U);
}

// Support is decided by language, not by whether a table will load: "zh" with region "CN" is
// supported, yet load builds no table for it. The reverse holds for "nb", which is unsupported
// although initializeMessages resolves it to "no".
TEST(NameCatalogueTest, SupportsTheLanguagesOfItsLocales) {
    const struct {
        LocaleId locale;
        bool supported;
    } cases[] = {
        {LocaleId(QStringLiteral("de"), std::nullopt, QStringLiteral("AT")), true},
        {LocaleId(QStringLiteral("zh"), QStringLiteral("Hans")), true},
        {LocaleId(QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")), true},
        {LocaleId(QStringLiteral("iw")), true},
        {LocaleId(QStringLiteral("in")), true},
        {LocaleId(QStringLiteral("nb")), false},
        {LocaleId(QStringLiteral("sr")), false},
        {LocaleId(QStringLiteral("be")), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppLocalizationDelegate::isSupported(c.locale), c.supported)
            << c.locale.toString().toStdString();
    }
    EXPECT_FALSE(AppLocalizationDelegate::shouldReload());
    EXPECT_EQ(nameCatalogueLocales().size(), 33);
    EXPECT_EQ(nameTableNames().size(), 33);
    // The two iterators come from separate calls, so nameTableNames() has to return the same list
    // each time.
    EXPECT_TRUE(std::is_sorted(nameTableNames().cbegin(), nameTableNames().cend()));
}

} // namespace
} // namespace lirva::app::l10n::names
