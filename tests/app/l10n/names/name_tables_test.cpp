// The texts of the seventeen name tables: every fixed row holds byte for byte,
// and no table holds a character outside its script.
#include "app/l10n/names/name_catalogue.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n::names {
namespace {

const char *const kLocales[] = {"en", "de", "fr", "es", "it", "pt", "nl", "ca", "da",
                                "no", "sv", "fi", "pl", "cs", "sk", "hu", "hr"};

struct GivenRow {
    QString locale;
    std::string key;
    std::string text; // "=en": the English table's text of the key
};

QList<GivenRow> givenRows() {
    const QString root = qEnvironmentVariable("LIRVA_SOURCE_ROOT");
    QFile file(root + QStringLiteral("/tests/app/l10n/names/given_rows.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly))
        << "LIRVA_SOURCE_ROOT is not set (run through ctest)";
    QList<GivenRow> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> cells = line.split('\t');
        EXPECT_EQ(cells.size(), 3) << line.toStdString();
        if (cells.size() == 3) {
            rows.append(
                {QString::fromLatin1(cells[0]), cells[1].toStdString(), cells[2].toStdString()});
        }
    }
    return rows;
}

TEST(NameTablesTest, EveryTableHoldsEveryKey) {
    NameCatalogue names;
    for (const char *locale : kLocales) {
        const NameTable *table = names.findExact(QString::fromLatin1(locale));
        ASSERT_NE(table, nullptr) << locale;
        EXPECT_EQ(table->localeName(), QString::fromLatin1(locale));
        EXPECT_EQ(table->messageTable()->size(), 884) << locale;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view text = table->textAt(i);
            EXPECT_FALSE(text.empty()) << locale << ' ' << NameTable::keyAt(i);
            EXPECT_EQ(table->find(NameTable::keyAt(i)), text);
        }
    }
}

TEST(NameTablesTest, HoldsEveryFixedRow) {
    const QList<GivenRow> rows = givenRows();
    // 3487 rows: the rows each table is given and those that are its English text.
    ASSERT_EQ(rows.size(), 3487);
    NameCatalogue names;
    const NameTable *english = names.findExact(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    QMap<QString, int> perLocale;
    for (const GivenRow &row : rows) {
        const NameTable *table = names.findExact(row.locale);
        ASSERT_NE(table, nullptr) << row.locale.toStdString();
        const auto expected =
            row.text == "=en" ? english->find(row.key) : std::optional<std::string_view>(row.text);
        EXPECT_EQ(table->find(row.key), expected) << row.locale.toStdString() << ' ' << row.key;
        ++perLocale[row.locale];
    }
    EXPECT_EQ(perLocale.size(), 17);
    // German: 101 quoted rows and 208 that are the English text, five of them both.
    EXPECT_EQ(perLocale.value(QStringLiteral("de")), 304);
}

TEST(NameTablesTest, SharesATextOnlyBetweenKeysGivenIt) {
    QSet<QString> given;
    for (const GivenRow &row : givenRows()) {
        given.insert(row.locale + QLatin1Char(' ') + QString::fromStdString(row.key));
    }
    NameCatalogue names;
    for (const char *locale : kLocales) {
        const QString name = QString::fromLatin1(locale);
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << locale;
        QHash<std::string_view, std::string_view> firstKeyOf;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view key = NameTable::keyAt(i);
            const auto first = firstKeyOf.constFind(table->textAt(i));
            if (first == firstKeyOf.constEnd()) {
                firstKeyOf.insert(table->textAt(i), key);
                continue;
            }
            for (const std::string_view sharing : {*first, key}) {
                EXPECT_TRUE(given.contains(name + QLatin1Char(' ') +
                                           QString::fromLatin1(sharing.data(), sharing.size())))
                    << locale << ' ' << sharing << " shares \"" << table->textAt(i) << '"';
            }
        }
    }
}

TEST(NameTablesTest, KeepsTheInvisibleSpacesOfTwoHungarianRows) {
    NameCatalogue names;
    const NameTable *hungarian = names.findExact(QStringLiteral("hu"));
    ASSERT_NE(hungarian, nullptr);
    const QString helena = *hungarian->text(QStringLiteral("country_SH"));
    EXPECT_EQ(helena,
              QStringLiteral("Szent Ilona, \u200B\u200BMennybemenetele és Tristan da Cunha"));
    EXPECT_EQ(helena.size(), 50);
    EXPECT_EQ(helena.at(13), QChar(0x200B));
    EXPECT_EQ(helena.at(14), QChar(0x200B));
    const QString erzya = *hungarian->text(QStringLiteral("lang_MYV"));
    EXPECT_EQ(erzya, QStringLiteral("erza \u200B\u200Bnyelv"));
    EXPECT_EQ(erzya.size(), 12);
    EXPECT_EQ(QString::fromUtf8(*hungarian->find("lang_MYV")).toUtf8(),
              QByteArray("erza \xE2\x80\x8B\xE2\x80\x8Bnyelv"));
}

// Letters of the Latin script, the characters every table shares, and the
// few others that the tables name.
bool allowedCharacter(char32_t c, const QString &locale, const std::string_view &key) {
    if (c >= 0x20 && c < 0x7F) {
        return true;
    }
    if (c == 0x200B) {
        return locale == QStringLiteral("hu") && (key == "country_SH" || key == "lang_MYV");
    }
    if (c == 0x02BC || c == 0x02BD || c == 0x2013 || c == 0x2019 || c == 0x00B7) {
        return true;
    }
    const QChar::Script script = QChar::script(c);
    const bool letter = QChar::isLetter(c) || QChar::isMark(c);
    return letter && script == QChar::Script_Latin;
}

TEST(NameTablesTest, HoldsNoStrayScript) {
    NameCatalogue names;
    for (const char *locale : kLocales) {
        const QString name = QString::fromLatin1(locale);
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << locale;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view text = table->textAt(i);
            const QString decoded =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            ASSERT_EQ(decoded.toUtf8().toStdString(), std::string(text)) << "not UTF-8";
            EXPECT_EQ(decoded, decoded.trimmed()) << locale << ' ' << NameTable::keyAt(i);
            for (const char32_t c : decoded.toUcs4()) {
                EXPECT_TRUE(allowedCharacter(c, name, NameTable::keyAt(i)))
                    << locale << ' ' << NameTable::keyAt(i) << " U+" << std::hex
                    << static_cast<unsigned>(c);
            }
        }
    }
}

TEST(NameTablesTest, EnglishWordsTheKindsOfLanguage) {
    NameCatalogue names;
    const NameTable *english = names.findExact(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    const struct {
        std::string_view ending;
        int count;
    } endings[] = {{" languages", 10}, {" language", 302}, {" dialects", 2},
                   {" dialect", 6},    {" lect", 1},       {" lang", 3}};
    int counts[std::size(endings)] = {};
    int bare = 0;
    for (std::size_t i = 287; i < NameTable::size(); ++i) {
        const std::string_view text = english->textAt(i);
        std::size_t kind = 0;
        while (kind < std::size(endings) && !text.ends_with(endings[kind].ending)) {
            ++kind;
        }
        (kind < std::size(endings) ? counts[kind] : bare) += 1;
    }
    for (std::size_t kind = 0; kind < std::size(endings); ++kind) {
        EXPECT_EQ(counts[kind], endings[kind].count) << endings[kind].ending;
    }
    EXPECT_EQ(bare, 273);
    EXPECT_EQ(english->find("country_010"), english->find("country_AQ"));
    EXPECT_EQ(english->find("country_RS"), english->find("country_SP"));
    EXPECT_EQ(english->find("lang_KIU"), std::optional<std::string_view>("Zaza language"));
    EXPECT_EQ(english->find("lang_ZZA"), std::optional<std::string_view>("Zaza language"));
}

} // namespace
} // namespace lirva::app::l10n::names
