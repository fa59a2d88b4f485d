// Locale names from outside (settings, the system, links) are checked before
// they reach the plural rules library: a malformed or overlong name behaves
// like an unknown locale, and no stream of names grows the catalogue.
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_name_rules.h"
#include "app/l10n/plural_rules.h"
#include "test_tables.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace locale_name_safety_test {

// Long enough to overflow the library's fixed name buffer (about 157 bytes).
QString overlongName(const QString &language) {
    // With "ab" the result has 2 + 1 + 154 = 157 characters. The language stays readable at the
    // front, so "de" tests that a name is refused as a whole and not cut down to its known
    // language.
    return language + QStringLiteral("_") + QString(154, QLatin1Char('c'));
}

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct WellFormedNameCase {
    const char *name;
    QString input;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const WellFormedNameCase &c, std::ostream *os) {
    *os << c.name;
}

class WellFormedNameTest : public ::testing::TestWithParam<WellFormedNameCase> {};

TEST_P(WellFormedNameTest, AcceptsOnlyLocaleIds) {
    EXPECT_EQ(locale_name_rules::isWellFormed(GetParam().input), GetParam().expected);
}

// The two length cases use only subtags of at most eight characters, so the total alone decides: 2
// + 6 * 9 + 8 = 64 is accepted and 2 + 7 * 9 = 65 is not. A language of two, three or eight
// letters passes, while one, four or nine fail. "1996" passes as a variant but "abc" does not.
INSTANTIATE_TEST_SUITE_P(
    Names, WellFormedNameTest,
    ::testing::Values(
        WellFormedNameCase{"language", "en", true},
        WellFormedNameCase{"three_letter_language", "fil", true},
        WellFormedNameCase{"long_language", "fallback", true},
        WellFormedNameCase{"region", "pt_BR", true},
        WellFormedNameCase{"hyphen_lower_region", "en-us", true},
        WellFormedNameCase{"script_region", "zh_Hant_TW", true},
        WellFormedNameCase{"numeric_region", "es_419", true},
        WellFormedNameCase{"digit_variant", "de_DE_1996", true},
        WellFormedNameCase{"long_variant", "ca_ES_valencia", true},
        WellFormedNameCase{"sixty_four_chars",
                           QStringLiteral("en") + QStringLiteral("_abcdefgh").repeated(6) +
                               QStringLiteral("_abcdefg"),
                           true},
        WellFormedNameCase{"sixty_five_chars",
                           QStringLiteral("en") + QStringLiteral("_abcdefgh").repeated(7), false},
        WellFormedNameCase{"overlong_region", overlongName(QStringLiteral("ab")), false},
        WellFormedNameCase{"empty", "", false}, WellFormedNameCase{"one_letter", "C", false},
        WellFormedNameCase{"four_letter_language", "engl", false},
        WellFormedNameCase{"nine_letter_language", "abcdefghi", false},
        WellFormedNameCase{"three_letter_region", "en_ISO", false},
        WellFormedNameCase{"codeset", "en_US.UTF-8", false},
        WellFormedNameCase{"empty_subtag", "en__US", false},
        WellFormedNameCase{"trailing_separator", "en_", false},
        WellFormedNameCase{"short_variant", "en_US_abc", false},
        WellFormedNameCase{"digit_language", "e1", false},
        WellFormedNameCase{"non_ascii", QStringLiteral("d\u00e9"), false}),
    [](const ::testing::TestParamInfo<WellFormedNameCase> &info) {
        return std::string(info.param.name);
    });

// The rules report the name they fell back to, not the one they were given. One and two then fall
// into different categories, as English needs.
TEST(LocaleNameSafetyTest, RulesOfARejectedNameAreEnglish) {
    const PluralRules rules(overlongName(QStringLiteral("ab")));
    EXPECT_EQ(rules.localeName(), QStringLiteral("en"));
    EXPECT_EQ(rules.select(1), PluralCategory::One);
    EXPECT_EQ(rules.select(2), PluralCategory::Other);
}

// A catalogue with a German table that answers `album` with "album:de".
class LocaleNameCatalogueTest : public ::testing::Test {
protected:
    // Marker tables exist for all names, but only German is registered here. EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    LocaleNameCatalogueTest() : catalogue(tables.addMarkerTablesForAllNames().source()) {
        EXPECT_TRUE(catalogue.initializeMessages(QStringLiteral("de")));
    }

    // Members are built in declaration order, so the tables must stay above the catalogue, whose
    // initialiser uses them. They are also destroyed after it.
    test::FakeTables tables;
    MessageCatalogue catalogue;
    // This fallback differs from both the marker "album:de" and the accessor's built-in "Album",
    // so a result shows where it came from.
    const Message english = Message::fixed(QStringLiteral("English"));
    const QString album = QStringLiteral("album");
};

TEST_F(LocaleNameCatalogueTest, OverlongNameOfAKnownLanguageShowsEnglish) {
    const QString name = overlongName(QStringLiteral("de"));
    EXPECT_EQ(catalogue.lookup(album, english, {}, name), u"English");
    // Unlike lookup, findMessage takes no fallback, so a refused name shows as an empty optional.
    EXPECT_EQ(catalogue.findMessage(album, {}, name), std::nullopt);
    EXPECT_FALSE(catalogue.initializeMessages(name));
    // A well-formed name of the same language still finds its table.
    EXPECT_EQ(catalogue.lookup(album, english, {}, QStringLiteral("de_AT")), u"album:de");
}

TEST_F(LocaleNameCatalogueTest, OverlongCurrentLocaleBecomesEnglish) {
    catalogue.setCurrentLocaleName(overlongName(QStringLiteral("de")));
    // The replacement is made when the name is set, so later lookups without a name start from
    // "en" and not from the refused text.
    EXPECT_EQ(catalogue.currentLocaleName(), u"en");
    EXPECT_EQ(catalogue.lookup(album, english, {}), u"English");
}

TEST_F(LocaleNameCatalogueTest, LoadOfAnOverlongRegionShowsEnglish) {
    // Here the name is put together from a LocaleId, so the check must also cover names that were
    // not passed in as one string.
    const auto texts =
        CustomLocalization::load(LocaleId("de", {}, QString(154, QLatin1Char('C'))), catalogue);
    EXPECT_EQ(catalogue.currentLocaleName(), u"en");
    // The accessor brings its own English text, hence "Album" and not the fixture's "English".
    EXPECT_EQ(texts.album(), u"Album");
}

TEST_F(LocaleNameCatalogueTest, ManyNamesKeepFewPluralRules) {
    for (int index = 0; index < 1000; ++index) {
        // The index is padded to four digits, so 7 gives "de_DE_v0007". All thousand names are
        // different, well formed and answered by the German table, so none is turned away before
        // the cache could grow.
        const QString name = QStringLiteral("de_DE_v%1").arg(index, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(catalogue.lookup(album, english, {}, name), u"album:de");
    }
    // The bound is on what the catalogue keeps, not on the names it answers: one entry per name
    // would give at least 1000.
    EXPECT_LE(catalogue.cachedPluralRulesCount(), 16U);
}

} // namespace locale_name_safety_test
} // namespace lirva::app::l10n
