// The Portuguese, Dutch, Catalan, Danish, Norwegian, Swedish and Finnish
// tables as compiled into the program: each holds exactly the keys every
// translated table must, with the argument count of the key list and every
// argument placed; counts keep one form for every number while the English
// stand-ins follow English rules; every regional or legacy name of these
// languages finds its table.
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_key_def.h"
#include "app/l10n/plural_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace lirva::app::l10n {
namespace {

const char *const kSevenTableNames[] = {"pt", "nl", "ca", "da", "no", "sv", "fi"};

std::optional<MessageTable> compiledTable(const QString &name) {
    QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    auto loaded = MessageTable::fromJson(file.readAll());
    EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join(u'\n').toStdString();
    return std::move(loaded.table);
}

QString keyText(const MessageKeyDef &def) {
    return QString::fromLatin1(def.key.data(), static_cast<qsizetype>(def.key.size()));
}

class TranslatedTableShapeTest : public ::testing::TestWithParam<const char *> {};

TEST_P(TranslatedTableShapeTest, HoldsTheSharedKeysWithTheirArguments) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = compiledTable(name);
    ASSERT_TRUE(table) << "no compiled table";
    EXPECT_EQ(table->localeName(), name);
    EXPECT_EQ(table->size(), 424);
    int functions = 0;
    for (const MessageKeyDef &def : messageKeys()) {
        const Message *message = table->find(keyText(def));
        if (!def.inAllLocales) {
            EXPECT_EQ(message, nullptr) << def.key << " is English and Russian only";
            continue;
        }
        ASSERT_NE(message, nullptr) << def.key;
        EXPECT_EQ(message->argumentCount(), def.argumentCount) << def.key;
        // No plural forms in these tables: one template for every count.
        EXPECT_NE(message->kind(), Message::Kind::Plural) << def.key;
        if (def.argumentCount == 0) {
            continue;
        }
        ++functions;
        // Every argument lands in the text, once, with nothing added to it.
        MessageArguments arguments;
        for (int i = 0; i < def.argumentCount; ++i) {
            arguments.emplace_back(QStringLiteral("<arg%1>").arg(i).toStdString());
        }
        const QString text = message->apply(arguments, PluralRules(name));
        for (int i = 0; i < def.argumentCount; ++i) {
            EXPECT_EQ(text.count(QStringLiteral("<arg%1>").arg(i)), 1) << def.key;
        }
    }
    EXPECT_EQ(functions, 23);
}

// Tabs never, blanks at the ends only in the one Dutch text that has one;
// the product's web domain is filled in by the build.
TEST_P(TranslatedTableShapeTest, TextsAreStoredAsWritten) {
    const QString name = QString::fromLatin1(GetParam());
    const auto table = compiledTable(name);
    ASSERT_TRUE(table);
    for (const QString &key : table->keys()) {
        if (table->find(key)->argumentCount() > 0) {
            continue;
        }
        const QString text = table->find(key)->apply({}, PluralRules(name));
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_FALSE(text.contains(u'\t')) << key.toStdString();
        EXPECT_FALSE(text.contains(u'@')) << key.toStdString();
        const bool trailingBlank = name == u"nl" && key == u"shareNoSessionSubtitle";
        EXPECT_EQ(text.endsWith(u' '), trailingBlank) << key.toStdString();
        EXPECT_FALSE(text.startsWith(u' ')) << key.toStdString();
    }
}

// The origin file beside each table: every message with arguments was given
// to us; the keys of our own that no one gave (the app bar and the unknown
// page) were written here.
TEST_P(TranslatedTableShapeTest, OriginsTellGivenFromWritten) {
    const QString root = qEnvironmentVariable("LIRVA_SOURCE_ROOT");
    ASSERT_FALSE(root.isEmpty()) << "LIRVA_SOURCE_ROOT is not set (run through ctest)";
    QFile file(QDir(root).filePath(QStringLiteral("app/l10n/origins/%1.json").arg(GetParam())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray json = file.readAll();
    const auto origins = nlohmann::ordered_json::parse(json.cbegin(), json.cend(), nullptr, false);
    ASSERT_TRUE(origins.is_object() && origins.contains("origins"));
    const auto &byKey = origins.at("origins");
    for (const MessageKeyDef &def : messageKeys()) {
        if (def.inAllLocales && def.argumentCount > 0) {
            EXPECT_EQ(byKey.value(std::string(def.key), ""), "given") << def.key;
        }
    }
    for (const char *key : {"appBarCopyUnavailable", "appBarShareUnavailable",
                            "unknownPageHeadline", "unknownPageText", "unknownPageTitle"}) {
        EXPECT_EQ(byKey.value(key, ""), "written") << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TranslatedTableShapeTest, ::testing::ValuesIn(kSevenTableNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// ---- counts: the table's one form against the locale's plural rules ----

struct TranslatedCountCase {
    const char *locale;
    int count;
    // The locale's own category for the count, from the plural rules library.
    PluralCategory category;
    QString tracks;
};

void PrintTo(const TranslatedCountCase &c, std::ostream *os) {
    *os << c.locale << "_" << c.count;
}

class TranslatedCountTest : public ::testing::TestWithParam<TranslatedCountCase> {};

TEST_P(TranslatedCountTest, OneFormForEveryNumber) {
    const TranslatedCountCase &c = GetParam();
    ASSERT_EQ(PluralRules(QString::fromLatin1(c.locale)).select(c.count), c.category);
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(LocaleId(QString::fromLatin1(c.locale)), catalogue);
    EXPECT_EQ(texts.stationHistoryTrackCount(c.count), c.tracks);
    // The English stand-in for a key the table lacks follows English rules,
    // whatever category the locale gives the count.
    EXPECT_EQ(texts.artistReleaseSongCount(c.count),
              c.count == 1 ? QStringLiteral("1 song") : QStringLiteral("%1 songs").arg(c.count));
}

using Cat = PluralCategory;

INSTANTIATE_TEST_SUITE_P(
    Counts, TranslatedCountTest,
    ::testing::Values(
        // Portuguese files 0 and 1 under "one", and a million under "many".
        TranslatedCountCase{"pt", 0, Cat::One, QStringLiteral("Músicas ouvidas: 0")},
        TranslatedCountCase{"pt", 1, Cat::One, QStringLiteral("Músicas ouvidas: 1")},
        TranslatedCountCase{"pt", 2, Cat::Other, QStringLiteral("Músicas ouvidas: 2")},
        TranslatedCountCase{"pt", 1000000, Cat::Many, QStringLiteral("Músicas ouvidas: 1000000")},
        TranslatedCountCase{"nl", 0, Cat::Other, QStringLiteral("Afgespeelde nummers: 0")},
        TranslatedCountCase{"nl", 1, Cat::One, QStringLiteral("Afgespeelde nummers: 1")},
        TranslatedCountCase{"nl", 12, Cat::Other, QStringLiteral("Afgespeelde nummers: 12")},
        TranslatedCountCase{"ca", 1, Cat::One, QStringLiteral("Cançons reproduïdes: 1")},
        TranslatedCountCase{"ca", 12, Cat::Other, QStringLiteral("Cançons reproduïdes: 12")},
        TranslatedCountCase{"da", 1, Cat::One, QStringLiteral("Afspillede sange: 1")},
        TranslatedCountCase{"da", 21, Cat::Other, QStringLiteral("Afspillede sange: 21")},
        TranslatedCountCase{"no", 1, Cat::One, QStringLiteral("Sanger spilt: 1")},
        TranslatedCountCase{"no", 0, Cat::Other, QStringLiteral("Sanger spilt: 0")},
        TranslatedCountCase{"sv", 1, Cat::One, QStringLiteral("Spelade låtar: 1")},
        // Four digits and more without grouping.
        TranslatedCountCase{"sv", 1234, Cat::Other, QStringLiteral("Spelade låtar: 1234")},
        TranslatedCountCase{"fi", 1, Cat::One, QStringLiteral("Kuunneltuja kappaleita: 1")},
        TranslatedCountCase{"fi", 12, Cat::Other, QStringLiteral("Kuunneltuja kappaleita: 12")},
        TranslatedCountCase{"fi", 10000, Cat::Other,
                            QStringLiteral("Kuunneltuja kappaleita: 10000")}),
    [](const ::testing::TestParamInfo<TranslatedCountCase> &info) {
        return std::string(info.param.locale) + "_" + std::to_string(info.param.count);
    });

// ---- which table a locale finds ----

struct TranslatedLocaleCase {
    const char *name;
    LocaleId locale;
    // The locale's text of `cancel`, telling the tables apart ("Cancel" is
    // English, no table).
    QString cancel;
};

void PrintTo(const TranslatedLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class TranslatedLocaleTest : public ::testing::TestWithParam<TranslatedLocaleCase> {};

TEST_P(TranslatedLocaleTest, FindsTheTableOfItsLanguage) {
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.cancel(), GetParam().cancel);
}

LocaleId regional(const char *language, const char *country) {
    return LocaleId(QString::fromLatin1(language), std::nullopt, QString::fromLatin1(country));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TranslatedLocaleTest,
    ::testing::Values(
        TranslatedLocaleCase{"portuguese", LocaleId("pt"), QStringLiteral("Cancelar")},
        TranslatedLocaleCase{"brazil", regional("pt", "BR"), QStringLiteral("Cancelar")},
        TranslatedLocaleCase{"portugal", regional("pt", "PT"), QStringLiteral("Cancelar")},
        TranslatedLocaleCase{"dutch", LocaleId("nl"), QStringLiteral("Annuleren")},
        TranslatedLocaleCase{"belgium", regional("nl", "BE"), QStringLiteral("Annuleren")},
        TranslatedLocaleCase{"netherlands", regional("nl", "NL"), QStringLiteral("Annuleren")},
        TranslatedLocaleCase{"catalan", LocaleId("ca"), QStringLiteral("Cancel\u00B7la")},
        TranslatedLocaleCase{"catalan_spain", regional("ca", "ES"),
                             QStringLiteral("Cancel\u00B7la")},
        TranslatedLocaleCase{"danish", regional("da", "DK"), QStringLiteral("Annuller")},
        TranslatedLocaleCase{"norwegian", LocaleId("no"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"norwegian_norway", regional("no", "NO"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"bokmal", LocaleId("nb"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"bokmal_norway", regional("nb", "NO"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"nynorsk", regional("nn", "NO"), QStringLiteral("Cancel")},
        TranslatedLocaleCase{"swedish", LocaleId("sv"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"swedish_of_finland", regional("sv", "FI"), QStringLiteral("Avbryt")},
        TranslatedLocaleCase{"finnish", LocaleId("fi"), QStringLiteral("Peruuta")},
        TranslatedLocaleCase{"finnish_finland", regional("fi", "FI"), QStringLiteral("Peruuta")},
        TranslatedLocaleCase{"english_finland", regional("en", "FI"), QStringLiteral("Cancel")}),
    [](const ::testing::TestParamInfo<TranslatedLocaleCase> &info) {
        return std::string(info.param.name);
    });

// Norwegian and Swedish share the word for cancel: the stationHistory
// counts tell that Swedish of Finland found Swedish, and Bokmål Norwegian.
TEST(TranslatedLocaleTest, LookAlikeLanguagesKeepTheirOwnTables) {
    MessageCatalogue catalogue;
    const auto swedish = CustomLocalization::load(regional("sv", "FI"), catalogue);
    EXPECT_EQ(swedish.stationHistoryTrackCount(3), QStringLiteral("Spelade låtar: 3"));
    const auto bokmal = CustomLocalization::load(regional("nb", "NO"), catalogue);
    EXPECT_EQ(bokmal.stationHistoryTrackCount(3), QStringLiteral("Sanger spilt: 3"));
    const auto danish = CustomLocalization::load(LocaleId("da"), catalogue);
    EXPECT_EQ(danish.stationHistoryTrackCount(3), QStringLiteral("Afspillede sange: 3"));
}

} // namespace
} // namespace lirva::app::l10n
