// The nine Asian tables counted over the keys they share with every
// translated table: how many distinct fixed texts they hold and how many
// keys share one, how many texts name the product (by its name or by its
// web domain) and hold line breaks, and how often each language addresses
// the user in its chosen forms. A written text that by chance equals a
// given one, or names the product where the language leaves it out, shows
// here as a count off by one.
#include "app/l10n/message_key_def.h"
#include "app/l10n/message_table.h"
#include "app/l10n/plural_rules.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

// Keys the app added to every translated table after the shared set; they
// are counted nowhere here.
const QSet<QString> kCountsLaterKeys{"appBarCopyUnavailable",     "appBarShareUnavailable",
                                     "audioQualityTitleComputer", "back",
                                     "notificationLinkInvalid",   "recommendationOnboarding",
                                     "remoteKeysDesktop",         "remoteKeysNoPermissionNeeded",
                                     "sharePlaybackUnavailable",  "unknownPageHeadline",
                                     "unknownPageText",           "unknownPageTitle"};

// The fixed texts of a compiled table by key, over the shared keys.
QHash<QString, QString> countsFixedTexts(const QString &name) {
    QFile file(QStringLiteral(":/l10n/tables/%1.json").arg(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    auto loaded = MessageTable::fromJson(file.readAll());
    EXPECT_TRUE(loaded.problems.isEmpty());
    QHash<QString, QString> texts;
    if (!loaded.table) {
        return texts;
    }
    for (const MessageKeyDef &def : messageKeys()) {
        const QString key =
            QString::fromLatin1(def.key.data(), static_cast<qsizetype>(def.key.size()));
        if (!def.inAllLocales || def.argumentCount != 0 || kCountsLaterKeys.contains(key)) {
            continue;
        }
        const Message *message = loaded.table->find(key);
        if (message != nullptr) {
            texts.insert(key, message->apply({}, PluralRules(name)));
        }
    }
    return texts;
}

struct AsianCountsCase {
    const char *table;
    int fixedTexts;
    int distinctTexts;
    int sharedGroups;
    int namingTheProduct;
    int byWebDomain;
    int withLineBreaks;
};

void PrintTo(const AsianCountsCase &c, std::ostream *os) {
    *os << c.table;
}

class AsianTablesCountsTest : public ::testing::TestWithParam<AsianCountsCase> {};

TEST_P(AsianTablesCountsTest, HoldTheirTextsOnceEach) {
    const AsianCountsCase &c = GetParam();
    const QHash<QString, QString> texts = countsFixedTexts(QString::fromLatin1(c.table));
    EXPECT_EQ(texts.size(), c.fixedTexts);

    QHash<QString, int> keysByText;
    int naming = 0;
    int domain = 0;
    int breaks = 0;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        ++keysByText[it.value()];
        naming += it.value().contains(u"Lirva") ? 1 : 0;
        domain += it.value().contains(u"Lirva.app") ? 1 : 0;
        breaks += it.value().contains(u'\n') ? 1 : 0;
    }
    int groups = 0;
    for (const int keys : std::as_const(keysByText)) {
        groups += keys > 1 ? 1 : 0;
    }
    EXPECT_EQ(keysByText.size(), c.distinctTexts);
    EXPECT_EQ(groups, c.sharedGroups);
    EXPECT_EQ(naming, c.namingTheProduct);
    EXPECT_EQ(domain, c.byWebDomain);
    EXPECT_EQ(breaks, c.withLineBreaks);
}

INSTANTIATE_TEST_SUITE_P(Tables, AsianTablesCountsTest,
                         ::testing::Values(AsianCountsCase{"zh_Hant", 389, 345, 30, 22, 4, 10},
                                           AsianCountsCase{"zh_Hans", 389, 346, 32, 22, 4, 10},
                                           AsianCountsCase{"vi", 389, 343, 32, 22, 4, 10},
                                           AsianCountsCase{"th", 389, 345, 30, 22, 4, 10},
                                           AsianCountsCase{"ms", 389, 345, 30, 22, 4, 10},
                                           AsianCountsCase{"ko", 389, 344, 33, 22, 4, 10},
                                           AsianCountsCase{"ja", 389, 341, 33, 22, 4, 10},
                                           AsianCountsCase{"id", 389, 346, 30, 22, 4, 10},
                                           AsianCountsCase{"hi", 389, 346, 29, 22, 4, 10}),
                         [](const ::testing::TestParamInfo<AsianCountsCase> &info) {
                             return std::string(info.param.table);
                         });

// ---- how often a word or mark stands in a table's fixed texts ----

struct AsianWordCase {
    const char *name;
    const char *table;
    QString word;
    int texts;
};

void PrintTo(const AsianWordCase &c, std::ostream *os) {
    *os << c.name;
}

class AsianTablesWordTest : public ::testing::TestWithParam<AsianWordCase> {};

TEST_P(AsianTablesWordTest, StandsInSoManyTexts) {
    const AsianWordCase &c = GetParam();
    const QHash<QString, QString> texts = countsFixedTexts(QString::fromLatin1(c.table));
    QStringList holding;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().contains(c.word)) {
            holding << it.key();
        }
    }
    holding.sort();
    EXPECT_EQ(holding.size(), c.texts) << holding.join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Words, AsianTablesWordTest,
    ::testing::Values(
        // The formal pronoun in a few texts, the informal one everywhere else.
        AsianWordCase{"zh_Hant_formal_you", "zh_Hant", QStringLiteral("您"), 4},
        AsianWordCase{"zh_Hans_formal_you", "zh_Hans", QStringLiteral("您"), 5},
        AsianWordCase{"ko_you", "ko", QStringLiteral("당신"), 8},
        AsianWordCase{"ko_formal_you", "ko", QStringLiteral("귀하"), 1},
        AsianWordCase{"id_formal_you", "id", QStringLiteral("Anda"), 27},
        AsianWordCase{"id_user_speaks", "id", QStringLiteral("saya"), 2},
        // The combining nukta after its letter.
        AsianWordCase{"hi_nukta", "hi", QStringLiteral("\u093C"), 52},
        // Each table's own word, where the shared ones differ.
        AsianWordCase{"zh_Hant_music_library", "zh_Hant", QStringLiteral("音樂庫"), 1},
        AsianWordCase{"ms_cyrillic", "ms", QStringLiteral("Sirilik"), 1}),
    [](const ::testing::TestParamInfo<AsianWordCase> &info) {
        return std::string(info.param.name);
    });

// Hindi ends every text that holds a danda with one.
TEST(AsianTablesWordTest, HindiEndsEveryTextWithADandaInIt) {
    const QHash<QString, QString> texts = countsFixedTexts(QStringLiteral("hi"));
    int ending = 0;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().contains(u'।')) {
            EXPECT_TRUE(it.value().endsWith(u'।')) << it.key().toStdString();
        }
        ending += it.value().endsWith(u'।') ? 1 : 0;
    }
    EXPECT_EQ(ending, 75);
}

} // namespace
} // namespace lirva::app::l10n
