// The texts of the 33 name tables: every fixed row holds byte for byte, no
// table holds a character outside its script, and the two Chinese locales
// share one table.
#include "app/l10n/names/name_catalogue.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include <string>
#include <string_view>

namespace lirva::app::l10n::names {
namespace {

// The tables written in Latin letters that name their few other characters
// one by one.
const char *const kLatinLocales[] = {"en", "de", "fr", "es", "it", "pt", "nl", "ca", "da",
                                     "no", "sv", "fi", "pl", "cs", "sk", "hu", "hr"};

// Both Chinese locales read the one table: its fixed rows are those of either.
QString givenLocaleOf(const QString &tableName) {
    return tableName == QStringLiteral("zh_Hans") ? QStringLiteral("zh_Hant") : tableName;
}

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
    ASSERT_EQ(nameTableNames().size(), 33);
    for (const QString &name : nameTableNames()) {
        const std::string locale = name.toStdString();
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << locale;
        EXPECT_EQ(table->localeName(), name);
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
    // 5904 rows: the rows each table is given and those that are its English
    // text; 2417 of them belong to the sixteen locales from Romanian on.
    ASSERT_EQ(rows.size(), 5904);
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
    EXPECT_EQ(perLocale.size(), 33);
    // German: 101 quoted rows and 208 that are the English text, five of them both.
    EXPECT_EQ(perLocale.value(QStringLiteral("de")), 304);
    // Hebrew: among others the 49 pointed texts, 25 with Latin letters and
    // the nine shared texts.
    EXPECT_EQ(perLocale.value(QStringLiteral("he")), 156);
    // Simplified Chinese quotes six rows of the table it shares.
    EXPECT_EQ(perLocale.value(QStringLiteral("zh_Hans")), 6);
}

TEST(NameTablesTest, SharesATextOnlyBetweenKeysGivenIt) {
    QSet<QString> given;
    for (const GivenRow &row : givenRows()) {
        given.insert(row.locale + QLatin1Char(' ') + QString::fromStdString(row.key));
    }
    NameCatalogue names;
    for (const QString &name : nameTableNames()) {
        const std::string locale = name.toStdString();
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << locale;
        const QString givenLocale = givenLocaleOf(name);
        QHash<std::string_view, std::string_view> firstKeyOf;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view key = NameTable::keyAt(i);
            const auto first = firstKeyOf.constFind(table->textAt(i));
            if (first == firstKeyOf.constEnd()) {
                firstKeyOf.insert(table->textAt(i), key);
                continue;
            }
            for (const std::string_view sharing : {*first, key}) {
                EXPECT_TRUE(given.contains(givenLocale + QLatin1Char(' ') +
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

// Letters of the Latin script, the characters every Latin table shares, and
// the few others that the tables of the first seventeen locales name.
bool allowedInLatinTable(char32_t c, const QString &locale, const std::string_view &key) {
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

// The scripts of the other sixteen tables. A letter of another script stands
// only in a row whose text is fixed (Latin names in the Hebrew, Hindi and
// Korean tables) or, in Greek, in a row that keeps the English text.
QList<QChar::Script> scriptsOf(const QString &locale) {
    static const QHash<QString, QList<QChar::Script>> kScripts{
        {QStringLiteral("ro"), {QChar::Script_Latin}},
        {QStringLiteral("tr"), {QChar::Script_Latin}},
        {QStringLiteral("vi"), {QChar::Script_Latin}},
        {QStringLiteral("id"), {QChar::Script_Latin}},
        {QStringLiteral("ms"), {QChar::Script_Latin}},
        {QStringLiteral("ru"), {QChar::Script_Cyrillic}},
        {QStringLiteral("uk"), {QChar::Script_Cyrillic}},
        // Greek sets Latin words beside Greek ones in many made rows too.
        {QStringLiteral("el"), {QChar::Script_Greek, QChar::Script_Latin}},
        {QStringLiteral("hi"), {QChar::Script_Devanagari}},
        {QStringLiteral("th"), {QChar::Script_Thai}},
        {QStringLiteral("he"), {QChar::Script_Hebrew}},
        {QStringLiteral("ar"), {QChar::Script_Arabic}},
        {QStringLiteral("zh_Hans"), {QChar::Script_Han}},
        {QStringLiteral("zh_Hant"), {QChar::Script_Han}},
        {QStringLiteral("ja"), {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}},
        {QStringLiteral("ko"), {QChar::Script_Hangul}},
    };
    return kScripts.value(locale);
}

// Characters a table's rules keep out of every row it makes; a fixed row may
// still hold them where its text does.
bool barredFromMadeRows(char32_t c, const QString &locale) {
    if (locale == QStringLiteral("he")) {
        // Points, and the Hebrew geresh, gershayim and maqaf: the made rows
        // are unpointed and write these marks in ASCII.
        return (c >= 0x0591 && c <= 0x05C7) || c == 0x05F3 || c == 0x05F4;
    }
    if (locale == QStringLiteral("ar")) {
        // Vowel marks, tatweel and presentation forms.
        return (c >= 0x064B && c <= 0x065F) || c == 0x0640 || c == 0x0670 ||
               (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    }
    if (locale == QStringLiteral("hi")) {
        // The precomposed nukta letters, the dandas and the joiners.
        return (c >= 0x0958 && c <= 0x095F) || c == 0x0964 || c == 0x0965 || c == 0x200C ||
               c == 0x200D;
    }
    if (locale == QStringLiteral("vi")) {
        return QChar::category(c) == QChar::Mark_NonSpacing &&
               QChar::script(c) != QChar::Script_Thai;
    }
    if (locale == QStringLiteral("th")) {
        return c == ',';
    }
    if (locale == QStringLiteral("ja")) {
        // No Latin letter, digit, apostrophe, hyphen or quotation mark.
        return (c < 0x80 && QChar::isLetterOrNumber(c)) || c == '\'' || c == '-' || c == '"';
    }
    if (locale.startsWith(QStringLiteral("zh_"))) {
        // Full-width brackets and the ideographic comma instead of ASCII ones.
        return (c < 0x80 && QChar::isDigit(c)) || c == '\'' || c == '"' || c == '.' || c == ',' ||
               c == '(' || c == ')' || c == 0x56FD || c == 0x8BED;
    }
    if (locale == QStringLiteral("ko")) {
        return QChar::script(c) == QChar::Script_Han;
    }
    return false;
}

TEST(NameTablesTest, HoldsNoStrayScript) {
    QSet<QString> given;
    for (const GivenRow &row : givenRows()) {
        given.insert(row.locale + QLatin1Char(' ') + QString::fromStdString(row.key));
    }
    NameCatalogue names;
    const NameTable *english = names.findExact(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    for (const QString &name : nameTableNames()) {
        const std::string locale = name.toStdString();
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << locale;
        const bool latinTable = std::find(std::begin(kLatinLocales), std::end(kLatinLocales),
                                          locale) != std::end(kLatinLocales);
        const QList<QChar::Script> scripts = scriptsOf(name);
        ASSERT_TRUE(latinTable || !scripts.isEmpty()) << locale;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view key = NameTable::keyAt(i);
            const std::string_view text = table->textAt(i);
            const QString decoded =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            ASSERT_EQ(decoded.toUtf8().toStdString(), std::string(text)) << "not UTF-8";
            EXPECT_EQ(decoded, decoded.trimmed()) << locale << ' ' << key;
            EXPECT_FALSE(decoded.contains(QStringLiteral("  "))) << locale << ' ' << key;
            const bool fixed = given.contains(givenLocaleOf(name) + QLatin1Char(' ') +
                                              QString::fromLatin1(key.data(), key.size()));
            const bool keepsEnglish = name == QStringLiteral("el") && english->textAt(i) == text;
            for (const char32_t c : decoded.toUcs4()) {
                if (latinTable) {
                    EXPECT_TRUE(allowedInLatinTable(c, name, key))
                        << locale << ' ' << key << " U+" << std::hex << static_cast<unsigned>(c);
                    continue;
                }
                const QChar::Script script = QChar::script(c);
                const bool own = scripts.contains(script);
                const bool shared =
                    (script == QChar::Script_Common || script == QChar::Script_Inherited) &&
                    QChar::category(c) != QChar::Other_Format &&
                    QChar::category(c) != QChar::Other_Control;
                EXPECT_TRUE(own || shared || fixed || keepsEnglish)
                    << locale << ' ' << key << " U+" << std::hex << static_cast<unsigned>(c);
                EXPECT_FALSE(!fixed && barredFromMadeRows(c, name))
                    << locale << ' ' << key << " U+" << std::hex << static_cast<unsigned>(c);
                EXPECT_NE(QChar::category(c), QChar::Other_Format)
                    << locale << ' ' << key << " U+" << std::hex << static_cast<unsigned>(c);
            }
        }
    }
}

TEST(NameTablesTest, SharesTextsOnlyInTheGroupsOfEachLocale) {
    // Distinct texts among the 884: each locale names its groups of keys
    // that share one text, and every other key has a text of its own.
    const struct {
        const char *locale;
        int distinct;
    } cases[] = {
        {"ro", 880}, {"tr", 878}, {"ru", 879}, {"uk", 879}, {"el", 879},
        {"hi", 880}, {"vi", 879}, {"he", 875}, {"ar", 876}, {"zh_Hans", 870},
        {"ja", 874}, {"ko", 875}, {"id", 850}, {"ms", 863}, {"zh_Hant", 870},
    };
    NameCatalogue names;
    for (const auto &c : cases) {
        const NameTable *table = names.findExact(QString::fromLatin1(c.locale));
        ASSERT_NE(table, nullptr) << c.locale;
        QSet<std::string_view> distinct;
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            distinct.insert(table->textAt(i));
        }
        EXPECT_EQ(distinct.size(), c.distinct) << c.locale;
    }
}

// The code points of a text, to compare rows whose marks a normalisation
// would reorder or fold.
std::u32string codePoints(const NameTable &table, std::string_view key) {
    const std::optional<std::string_view> text = table.find(key);
    if (!text) {
        return {};
    }
    const QList<uint> ucs4 =
        QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())).toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

TEST(NameTablesTest, KeepsMarksInTheOrderGiven) {
    const struct {
        const char *locale;
        const char *key;
        std::u32string codePoints;
        bool changedByNfc; // the text is not in normalisation form C
    } cases[] = {
        // Bet, dagesh, then sheva: the dagesh before the vowel point.
        {"he", "country_BR", U"\u05D1\u05BC\u05B0\u05E8\u05B8\u05D6\u05B4\u05D9\u05DC", true},
        // Kaf, dagesh, hiriq; sin, sin dot, qamats.
        {"he", "lang_EE", U"\u05DB\u05BC\u05B4\u05D1\u05E9\u05C2\u05B8\u05D4", true},
        // Pointed, in canonical order already.
        {"he", "lang_HE", U"\u05E2\u05B4\u05D1\u05E8\u05B4\u05D9\u05EA", false},
        // The ASCII quotation mark standing as gershayim.
        {"he", "country_VI",
         U"\u05D0\u05D9\u05D9 \u05D4\u05D1\u05EA\u05D5\u05DC\u05D4, \u05D0\u05E8\u05D4\"\u05D1",
         false},
        // Alef maksura and yeh end the two adjectives.
        {"ar", "lang_ZH", U"\u0635\u064A\u0646\u0649", false},
        {"ar", "lang_AR", U"\u0639\u0631\u0628\u064A", false},
        // Latin, hyphen-minus, then the Arabic word, in logical order.
        {"ar", "lang_KRJ", U"Karay-\u0644\u063A\u0629", false},
        // The nukta as a combining sign after its consonant.
        {"hi", "country_002", U"\u0905\u092B\u093C\u094D\u0930\u0940\u0915\u093E", false},
        {"hi", "country_ZA",
         U"\u0926\u0915\u094D\u0937\u093F\u0923 \u0905\u092B\u094D\u0930\u0940\u0915\u093E", false},
        {"hi", "lang_QUC", U"K\u02BCiche\u02BC \u092D\u093E\u0937\u093E", false},
        // Above-vowels of Thai as the marks they are.
        {"th", "country_003",
         U"\u0E2D\u0E40\u0E21\u0E23\u0E34\u0E01\u0E32\u0E40\u0E2B\u0E19\u0E37\u0E2D", false},
        {"th", "country_LA", U"\u0E2A\u0E1B\u0E1B.\u0E25\u0E32\u0E27", false},
        // Precomposed Vietnamese letters.
        {"vi", "lang_VI", U"Ti\u1EBFng Vi\u1EC7t", false},
        {"vi", "lang_GWI", U"ng\u00F4n ng\u1EEF Gwich\u02BCin", false},
    };
    NameCatalogue names;
    for (const auto &c : cases) {
        const NameTable *table = names.findExact(QString::fromLatin1(c.locale));
        ASSERT_NE(table, nullptr) << c.locale;
        const std::u32string actual = codePoints(*table, c.key);
        EXPECT_EQ(actual, c.codePoints) << c.locale << ' ' << c.key;
        const QString text = *table->text(QString::fromLatin1(c.key));
        EXPECT_EQ(text.normalized(QString::NormalizationForm_C) != text, c.changedByNfc)
            << c.locale << ' ' << c.key;
    }
}

// The tables are made from data files at build time: the longest texts and a
// second quotation mark come through whole, to the byte.
TEST(NameTablesTest, KeepsTheLongestTextsWhole) {
    const struct {
        const char *locale;
        const char *key;
        std::string_view text;
        std::size_t bytes;
    } cases[] = {
        // The longest in bytes: 43 Thai characters, five of them marks.
        {"th", "country_HK", "เขตปกครองพิเศษฮ่องกงแห่งสาธารณรัฐประชาชนจีน", 129},
        // The longest in characters.
        {"da", "country_TF", "De Franske Besiddelser i Det Sydlige Indiske Ocean og Antarktis", 63},
        // The ASCII quotation mark inside a Hebrew abbreviation.
        {"he", "country_UM", "האיים המרוחקים הקטנים של ארה\"ב", 55},
    };
    NameCatalogue names;
    for (const auto &c : cases) {
        const NameTable *table = names.findExact(QString::fromLatin1(c.locale));
        ASSERT_NE(table, nullptr) << c.locale;
        const std::optional<std::string_view> text = table->find(c.key);
        ASSERT_TRUE(text.has_value()) << c.locale << ' ' << c.key;
        EXPECT_EQ(*text, c.text) << c.locale << ' ' << c.key;
        EXPECT_EQ(text->size(), c.bytes) << c.locale << ' ' << c.key;
    }
    std::size_t longestBytes = 0;
    qsizetype longestCharacters = 0;
    for (const QString &name : nameTableNames()) {
        const NameTable *table = names.findExact(name);
        ASSERT_NE(table, nullptr) << name.toStdString();
        for (std::size_t i = 0; i < NameTable::size(); ++i) {
            const std::string_view text = table->textAt(i);
            longestBytes = std::max(longestBytes, text.size());
            longestCharacters = std::max(
                longestCharacters,
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
        }
    }
    EXPECT_EQ(longestBytes, 129);
    EXPECT_EQ(longestCharacters, 63);
}

TEST(NameTablesTest, HebrewKeepsItsPointsOnlyWhereGiven) {
    NameCatalogue names;
    const NameTable *hebrew = names.findExact(QStringLiteral("he"));
    ASSERT_NE(hebrew, nullptr);
    int pointed = 0;
    int reorderedByNfc = 0;
    for (std::size_t i = 0; i < NameTable::size(); ++i) {
        const std::string_view text = hebrew->textAt(i);
        const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        const bool hasPoint = std::any_of(decoded.cbegin(), decoded.cend(), [](QChar c) {
            return c.unicode() >= 0x05B0 && c.unicode() <= 0x05C2;
        });
        pointed += hasPoint ? 1 : 0;
        reorderedByNfc += decoded.normalized(QString::NormalizationForm_C) != decoded ? 1 : 0;
    }
    EXPECT_EQ(pointed, 49);
    // The seven texts with a dagesh or sin dot before a vowel point.
    EXPECT_EQ(reorderedByNfc, 7);
}

TEST(NameTablesTest, BothChineseLocalesReadOneTable) {
    NameCatalogue names;
    const NameTable *simplified = names.findExact(QStringLiteral("zh_Hans"));
    const NameTable *traditional = names.findExact(QStringLiteral("zh_Hant"));
    ASSERT_NE(simplified, nullptr);
    ASSERT_NE(traditional, nullptr);
    // Two lookups with their own names and messages...
    EXPECT_NE(simplified, traditional);
    EXPECT_EQ(simplified->localeName(), QStringLiteral("zh_Hans"));
    EXPECT_EQ(traditional->localeName(), QStringLiteral("zh_Hant"));
    EXPECT_NE(simplified->messageTable(), traditional->messageTable());
    EXPECT_EQ(names.builtTableCount(), 2U);
    // ...over the same constant texts.
    QSet<std::string_view> distinct;
    for (std::size_t i = 0; i < NameTable::size(); ++i) {
        EXPECT_EQ(simplified->textAt(i).data(), traditional->textAt(i).data())
            << NameTable::keyAt(i);
        distinct.insert(traditional->textAt(i));
    }
    EXPECT_EQ(distinct.size(), 870);
    // Traditional characters, with the three Simplified rows.
    EXPECT_EQ(simplified->find("country_CN"), std::optional<std::string_view>("中國"));
    EXPECT_EQ(simplified->find("country_010"), std::optional<std::string_view>("南極洲"));
    EXPECT_EQ(simplified->find("country_AQ"), std::optional<std::string_view>("南极洲"));
    EXPECT_EQ(simplified->find("country_BV"), std::optional<std::string_view>("布韦岛"));
    EXPECT_EQ(simplified->find("country_IO"), std::optional<std::string_view>("英属印度洋领地"));
    EXPECT_EQ(simplified->find("lang_ZZA"), std::optional<std::string_view>("札札語"));
    int simplifiedOnly = 0;
    for (std::size_t i = 0; i < NameTable::size(); ++i) {
        const QString text = QString::fromUtf8(
            traditional->textAt(i).data(), static_cast<qsizetype>(traditional->textAt(i).size()));
        for (const QChar c : {QChar(0x56FD), QChar(0x8BED), QChar(0x6781), QChar(0x97E6),
                              QChar(0x5C9B), QChar(0x5C5E), QChar(0x9886)}) {
            simplifiedOnly += static_cast<int>(text.count(c));
        }
    }
    // 极, 韦, 岛, 属 and 领, once each; never 国 or 语.
    EXPECT_EQ(simplifiedOnly, 5);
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
