// Which table a locale finds, how names are derived, and what a load does to
// the current locale.
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_name_rules.h"
#include "app/l10n/supported_locales.h"
#include "test_tables.h"

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// Three suites share this type, each with its own function from input to expected.
struct NameCase {
    const char *name;
    QString input;
    QString expected;
};

// Found through the namespace of the struct, so a failure prints the case name and not the bytes
// of the strings.
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

// The returned text ends the test's name, so two cases in one suite must not share it.
std::string caseName(const ::testing::TestParamInfo<NameCase> &info) {
    return info.param.name;
}

class CanonicalNameTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(CanonicalNameTest, Canonicalises) {
    EXPECT_EQ(locale_name_rules::canonical(GetParam().input), GetParam().expected);
}
// Either separator is accepted after two or three letters and comes out as an underscore. A
// two-letter rest becomes upper case ("us" to "US"), while "Hans" and "Hans_CN" keep their case.
// Names as short as "en-u" come back untouched, even with a hyphen, and "C" is a special case.
INSTANTIATE_TEST_SUITE_P(
    Names, CanonicalNameTest,
    ::testing::Values(NameCase{"posix_c", "C", "en_ISO"}, NameCase{"short_unchanged", "en", "en"},
                      NameCase{"four_chars_unchanged", "en-u", "en-u"},
                      NameCase{"region_upper_cased", "en-us", "en_US"},
                      NameCase{"underscore_kept", "pt_BR", "pt_BR"},
                      NameCase{"script_kept", "zh-Hans", "zh_Hans"},
                      NameCase{"three_letter_language", "fil-ph", "fil_PH"},
                      NameCase{"no_separator", "english", "english"},
                      NameCase{"long_rest_unchanged", "zh_Hans_CN", "zh_Hans_CN"}),
    caseName);

class LanguagePartTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(LanguagePartTest, TakesTheLanguage) {
    EXPECT_EQ(locale_name_rules::languagePart(GetParam().input), GetParam().expected);
}
// "invalid" is a special word: "English" is just as long and also has no separator, yet comes back
// unchanged. Otherwise the part before the separator is taken in lower case, so "DE_at" gives
// "de".
INSTANTIATE_TEST_SUITE_P(Names, LanguagePartTest,
                         ::testing::Values(NameCase{"invalid", "invalid", "in"},
                                           NameCase{"one_char", "x", "x"},
                                           NameCase{"with_region", "DE_at", "de"},
                                           NameCase{"three_letter_with_region", "fil_PH", "fil"},
                                           NameCase{"short_lowered", "EN", "en"},
                                           NameCase{"long_unchanged", "English", "English"}),
                         caseName);

class CodeSwapTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(CodeSwapTest, SwapsBothWays) {
    EXPECT_EQ(locale_name_rules::codeSwap(GetParam().input), GetParam().expected);
    // Swapping back must restore the input, so the pairs have to be one to one. A code without a
    // partner, such as "de", maps to itself and passes both checks.
    EXPECT_EQ(locale_name_rules::codeSwap(GetParam().expected), GetParam().input);
}
INSTANTIATE_TEST_SUITE_P(Names, CodeSwapTest,
                         ::testing::Values(NameCase{"hebrew", "iw", "he"},
                                           NameCase{"filipino", "fil", "tl"},
                                           NameCase{"indonesian", "id", "in"},
                                           NameCase{"norwegian", "no", "nb"},
                                           NameCase{"other", "de", "de"}),
                         caseName);

// A load of the locale, then the table the current locale finds: each table
// answers `album` with "album:" + its name; English means no table.
struct LoadCase {
    const char *name;
    LocaleId locale;
    // The name expected after the load, which can be more specific than the table found: German
    // for Austria stays "de_AT" although the "de" table answers.
    QString currentLocaleName;
    QString album;
};

void PrintTo(const LoadCase &c, std::ostream *os) {
    *os << c.name;
}

class LocaleLoadTest : public ::testing::TestWithParam<LoadCase> {};

// The name and the text are checked separately, because a load can change the current locale and
// still find no table for it.
TEST_P(LocaleLoadTest, FindsTheTableOfItsLanguage) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(catalogue.currentLocaleName(), GetParam().currentLocaleName);
    EXPECT_EQ(texts.album(), GetParam().album);
}

// The capital letter and the missing colon set this built-in text apart from every marker such as
// "album:de".
const QString kEnglishAlbum = QStringLiteral("Album");

// A name is tried in full and then by its language, and "nb" also reaches the table of "no".
// Chinese has tables only for "zh_Hans" and "zh_Hant", so "zh_Hans_CN" shows English: the language
// with its script is not tried in between. Old codes are replaced in the current name too: "iw"
// becomes "he", "in" becomes "id" and the region "BU" becomes "MM". An empty region counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleLoadTest,
    ::testing::Values(
        LoadCase{"language_alone", LocaleId("de"), "de", "album:de"},
        LoadCase{"region_falls_to_language", LocaleId("de", {}, "AT"), "de_AT", "album:de"},
        LoadCase{"russian_in_russia", LocaleId("ru", {}, "RU"), "ru_RU", "album:ru"},
        LoadCase{"empty_region_gives_language", LocaleId("fr", {}, ""), "fr", "album:fr"},
        LoadCase{"deprecated_hebrew", LocaleId("iw"), "he", "album:he"},
        LoadCase{"deprecated_hebrew_region", LocaleId("iw", {}, "IL"), "he_IL", "album:he"},
        LoadCase{"deprecated_indonesian", LocaleId("in"), "id", "album:id"},
        LoadCase{"brazilian_portuguese", LocaleId("pt", {}, "BR"), "pt_BR", "album:pt"},
        LoadCase{"bokmal_norway", LocaleId("nb", {}, "NO"), "nb_NO", "album:no"},
        LoadCase{"bokmal", LocaleId("nb"), "nb", "album:no"},
        LoadCase{"norwegian", LocaleId("no"), "no", "album:no"},
        LoadCase{"simplified_chinese", LocaleId("zh", "Hans"), "zh_Hans", "album:zh_Hans"},
        LoadCase{"traditional_chinese", LocaleId("zh", "Hant"), "zh_Hant", "album:zh_Hant"},
        LoadCase{"chinese_without_script", LocaleId("zh"), "zh", kEnglishAlbum},
        LoadCase{"chinese_china", LocaleId("zh", {}, "CN"), "zh_CN", kEnglishAlbum},
        LoadCase{"script_and_region", LocaleId("zh", "Hans", "CN"), "zh_Hans_CN", kEnglishAlbum},
        LoadCase{"unknown_language", LocaleId("xx", {}, "YY"), "xx_YY", kEnglishAlbum},
        LoadCase{"english_us", LocaleId("en", {}, "US"), "en_US", kEnglishAlbum},
        LoadCase{"deprecated_region", LocaleId("my", {}, "BU"), "my_MM", kEnglishAlbum}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST(LocaleLoadTest, BeforeAnyLoadEveryTextIsEnglish) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    EXPECT_EQ(catalogue.currentLocaleName(), u"en_US");
    EXPECT_EQ(CustomLocalization(catalogue).album(), kEnglishAlbum);
    // The built-in text was enough, so reading an accessor before any load must not build even the
    // English table.
    EXPECT_EQ(tables.buildCount(QStringLiteral("en")), 0);
}

// The result tells whether the name leads to a known table name, not whether a table could be
// read: "pt_BR" succeeds through "pt" although this source holds only English. "zh_CN" fails
// because neither it nor "zh" is a table name.
TEST(LocaleLoadTest, UnknownNameRegistersNothing) {
    test::FakeTables tables;
    MessageCatalogue catalogue(tables.source());
    EXPECT_FALSE(catalogue.initializeMessages(QStringLiteral("xx")));
    EXPECT_FALSE(catalogue.initializeMessages(QStringLiteral("zh_CN")));
    EXPECT_TRUE(catalogue.initializeMessages(QStringLiteral("pt_BR")));
}

TEST(LocaleLoadTest, TablesAreBuiltOnceAndOnlyWhenUsed) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    (void)CustomLocalization::load(LocaleId("de"), catalogue);
    (void)CustomLocalization::load(LocaleId("de", {}, "AT"), catalogue);
    (void)CustomLocalization::load(LocaleId("de"), catalogue);
    // Three loads under two names, "de" and "de_AT", share one build, so what is built is counted
    // by table and not by requested name.
    EXPECT_EQ(tables.buildCount(QStringLiteral("de")), 1);
    // A table that the source offers but no load asked for stays unbuilt.
    EXPECT_EQ(tables.buildCount(QStringLiteral("fr")), 0);
    EXPECT_EQ(CustomLocalization(catalogue).album(), u"album:de");
}

TEST(LocaleLoadTest, SwitchingBackReusesTheTable) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    // This instance is kept through the later loads to show that it holds no table of its own.
    const auto texts = CustomLocalization::load(LocaleId("it"), catalogue);
    (void)CustomLocalization::load(LocaleId("es"), catalogue);
    EXPECT_EQ(texts.album(), u"album:es"); // an instance follows the current locale
    (void)CustomLocalization::load(LocaleId("it"), catalogue);
    EXPECT_EQ(texts.album(), u"album:it");
    // Leaving Italian for Spanish must not drop the Italian table, or the second load would build
    // it again.
    EXPECT_EQ(tables.buildCount(QStringLiteral("it")), 1);
}

TEST(LocaleLoadTest, LocaleWithoutTableFileShowsEnglish) {
    test::FakeTables tables; // English only, like a locale not translated yet
    MessageCatalogue catalogue(tables.source());
    const auto texts = CustomLocalization::load(LocaleId("sv"), catalogue);
    // The locale is kept as asked for even though its texts are English, so the current name alone
    // does not tell which language is shown.
    EXPECT_EQ(catalogue.currentLocaleName(), u"sv");
    EXPECT_EQ(texts.album(), kEnglishAlbum);
    // A message with an argument must fall back as well, with the zero put into the English text.
    EXPECT_EQ(texts.artistReleaseSongCount(0), u"0 songs");
}

TEST(LocaleLoadTest, BrokenTableShowsEnglish) {
    test::FakeTables tables;
    // The text is cut off JSON, so the source has an entry for Finnish but no table can be made
    // from it.
    tables.add(QStringLiteral("fi"), "{not json");
    MessageCatalogue catalogue(tables.source());
    // Registration succeeds because "fi" is a known name. Only hasTable shows that the content was
    // unusable, so a caller must not read true as proof of a table.
    EXPECT_TRUE(catalogue.initializeMessages(QStringLiteral("fi")));
    EXPECT_FALSE(catalogue.hasTable(QStringLiteral("fi")));
    // The name is set directly, without a load, so the English text below comes from the lookup
    // coping with a known locale that has no table.
    catalogue.setCurrentLocaleName(QStringLiteral("fi"));
    EXPECT_EQ(CustomLocalization(catalogue).album(), kEnglishAlbum);
}

TEST(LocaleLoadTest, AnnouncesLocaleChangesOnly) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    // The spy records only signals sent after it is attached, so it must come before the first
    // load.
    QSignalSpy spy(&catalogue, &MessageCatalogue::currentLocaleChanged);
    (void)CustomLocalization::load(LocaleId("de"), catalogue);
    (void)CustomLocalization::load(LocaleId("de"), catalogue);
    (void)CustomLocalization::load(LocaleId("ru", {}, "RU"), catalogue);
    // Three loads give two signals, since the second German load changes nothing. The assertion
    // also guards the at() calls below.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), u"de");
    // The signal carries the full current name with its region, not the name of the table that
    // serves it.
    EXPECT_EQ(spy.at(1).at(0).toString(), u"ru_RU");
}

// A name looked up before its table was registered finds the table once it
// is: registration forgets the remembered resolution. That holds also when
// the table is registered under the language only (pt for pt_BR).
TEST(LocaleLoadTest, RegistrationRefreshesEarlierLookups) {
    test::FakeTables tables;
    tables.addMarkerTablesForAllNames();
    MessageCatalogue catalogue(tables.source());
    (void)CustomLocalization::load(LocaleId("en"), catalogue);
    const Message english = Message::fixed(QStringLiteral("English"));
    const QString album = QStringLiteral("album");
    // These two lookups make the catalogue remember that neither name has a table yet. Without
    // them the test would not reach the remembered state it is about.
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("de")), u"English");
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("pt_BR")), u"English");
    catalogue.initializeMessages(QStringLiteral("de"));
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("de")), u"album:de");
    // Registering German must not make Portuguese available: "pt_BR" keeps giving the fallback
    // until its own registration.
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("pt_BR")), u"English");
    // The table is stored under "pt", so forgetting only the name equal to the new table would
    // leave "pt_BR" with its old answer.
    catalogue.initializeMessages(QStringLiteral("pt_BR"));
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("pt_BR")), u"album:pt");
}

// The name serves as the suffix of the test's name and as the text printed on failure.
struct SupportCase {
    const char *name;
    LocaleId locale;
    bool supported;
};

void PrintTo(const SupportCase &c, std::ostream *os) {
    *os << c.name;
}

class SupportedLocaleTest : public ::testing::TestWithParam<SupportCase> {};
TEST_P(SupportedLocaleTest, ComparesLanguagesOnly) {
    EXPECT_EQ(AppLocalizationDelegate::isSupported(GetParam().locale), GetParam().supported);
}
// Script and region play no part, so Chinese in Latin script counts as supported. The old code
// "iw" passes because a LocaleId replaces it with "he". The exchange of "nb" and "no" is not
// applied here, so "nb" is unsupported although a load of it finds the Norwegian table.
INSTANTIATE_TEST_SUITE_P(
    Locales, SupportedLocaleTest,
    ::testing::Values(SupportCase{"english_region", LocaleId("en", {}, "GB"), true},
                      SupportCase{"deprecated_hebrew", LocaleId("iw"), true},
                      SupportCase{"chinese_alone", LocaleId("zh"), true},
                      SupportCase{"chinese_other_script", LocaleId("zh", "Latn", "CN"), true},
                      SupportCase{"bokmal_is_not_no", LocaleId("nb"), false},
                      SupportCase{"unknown", LocaleId("xx"), false}),
    [](const ::testing::TestParamInfo<SupportCase> &info) { return std::string(info.param.name); });

TEST(SupportedLocaleTest, ListsEnglishFirstAndChineseScriptsLast) {
    const QList<LocaleId> &locales = supportedLocales();
    // The exact size makes the fixed positions 36 and 37 valid and shows that the two Chinese
    // entries are the last.
    ASSERT_EQ(locales.size(), 38);
    EXPECT_EQ(locales.first(), LocaleId("en"));
    EXPECT_EQ(locales.at(36), LocaleId("zh", "Hans"));
    EXPECT_EQ(locales.at(37), LocaleId("zh", "Hant"));
    EXPECT_EQ(tableLocaleNames().size(), 38);
    for (const LocaleId &locale : locales) {
        // The text form of a supported locale must be exactly a table name, for example "zh_Hans"
        // with an underscore. Both lists have 38 entries, so a locale added to one needs its
        // partner in the other.
        EXPECT_TRUE(tableLocaleNames().contains(locale.toString()))
            << locale.toString().toStdString();
    }
}

TEST(LocaleIdTest, FromQtLocale) {
    EXPECT_EQ(LocaleId::fromQLocale(QLocale(QLocale::German, QLocale::Austria)),
              LocaleId("de", {}, "AT"));
    // Qt's language is checked through its text form, which must use the current code "he" and not
    // the old "iw".
    EXPECT_EQ(LocaleId::fromQLocale(QLocale(QLocale::Hebrew, QLocale::Israel)).toString(),
              u"he_IL");
    // The script only where it is not the language's usual one.
    EXPECT_EQ(
        LocaleId::fromQLocale(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia))
            .toString(),
        u"sr_Latn_RS");
    // Traditional script is the usual one for Taiwan, so it is left out although the QLocale names
    // it. Serbian in Serbia is usually Cyrillic, which is why "Latn" stays in the case above.
    EXPECT_EQ(LocaleId::fromQLocale(
                  QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan))
                  .toString(),
              u"zh_TW");
}

} // namespace
} // namespace lirva::app::l10n
