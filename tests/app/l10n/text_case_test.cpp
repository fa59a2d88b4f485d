// Case rules of the interface language: typed search text against titles,
// folded so that the Turkish dotted and dotless I pair up as Turkish readers
// expect ("I" with "ı", "İ" with "i"), and labels drawn in capitals, where a
// Turkish "i" stays dotted. A locale-blind lower- or upper-casing does neither.
#include "app/l10n/text_case.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

// One search: `query` is looked for in `title` under `locale`. `name` becomes the end of the
// test's name, where GoogleTest takes only letters, digits and underscores and refuses duplicates
// within the suite.
struct SearchCase {
    const char *name;
    const char *locale;
    QString title;
    QString query;
    bool matches;
};

// GoogleTest finds this through the namespace of SearchCase and prints the case name on failure;
// without it the report would show the struct's raw bytes.
void PrintTo(const SearchCase &c, std::ostream *os) {
    *os << c.name;
}

class SearchFoldTest : public ::testing::TestWithParam<SearchCase> {};

// Runs once per row. A row expecting false guards against folding too much: under "tr" the query
// "IÇIN" folds to "ıçın", which "bir gece için" does not hold.
TEST_P(SearchFoldTest, MatchesByTheLanguagesCaseRules) {
    const SearchCase &c = GetParam();
    EXPECT_EQ(searchMatches(c.title, c.query, QString::fromLatin1(c.locale)), c.matches);
}

// "Işıklar İçinde" holds a capital dotless I and a capital dotted İ.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFoldTest,
    ::testing::Values(
        SearchCase{"tr_dotless_lower_finds_capital_I", "tr", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("ışık"), true},
        SearchCase{"tr_capitals_find_capitals", "tr", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("IŞIKLAR İÇİNDE"), true},
        SearchCase{"tr_dotted_lower_finds_capital_dotted", "tr", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("içinde"), true},
        SearchCase{"tr_capital_dotted_finds_dotted_lower", "tr", QStringLiteral("bir gece için"),
                   QStringLiteral("İÇİN"), true},
        SearchCase{"tr_dotted_is_not_dotless", "tr", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("işik"), false},
        SearchCase{"tr_capital_I_is_not_dotted", "tr", QStringLiteral("bir gece için"),
                   QStringLiteral("IÇIN"), false},
        SearchCase{"tr_with_country", "tr_TR", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("ışık"), true},
        SearchCase{"az_folds_like_tr", "az", QStringLiteral("Işıq"), QStringLiteral("ışıq"), true},
        // Outside Turkish and Azerbaijani the default pairs hold.
        SearchCase{"en_capital_I_is_dotted_i", "en", QStringLiteral("Işıklar İçinde"),
                   QStringLiteral("ışık"), false},
        SearchCase{"en_I_meets_i", "en", QStringLiteral("Indigo Nights"), QStringLiteral("indigo"),
                   true},
        SearchCase{"de_sharp_s_meets_ss", "de", QStringLiteral("Straße der Lieder"),
                   QStringLiteral("STRASSE"), true},
        SearchCase{"empty_query_matches", "tr", QStringLiteral("Işıklar"), QString(), true},
        SearchCase{"malformed_locale_uses_default", "tr_!!", QStringLiteral("Indigo"),
                   QStringLiteral("indigo"), true}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// Checks the folded text itself, which the yes-or-no rows above cannot show.
TEST(SearchFoldTest, FoldsTurkishCapitalsToTheirOwnLowerCase) {
    EXPECT_EQ(foldForSearch(u"IİıiŞ", u"tr"), QStringLiteral("ıiıiş"));
    // Under English İ becomes i followed by the combining dot U+0307, so five characters fold to
    // six; ı stays apart from i, which is why "ışık" does not find "Işıklar" there.
    EXPECT_EQ(foldForSearch(u"IİıiŞ", u"en"), QStringLiteral("ii\u0307ıiş"));
    // QString compares a null and an empty string as equal, so either passes here.
    EXPECT_EQ(foldForSearch(u"", u"tr"), QString());
}

struct UpperCase {
    const char *name;
    const char *locale;
    QString text;
    QString expected;
};

void PrintTo(const UpperCase &c, std::ostream *os) {
    *os << c.name;
}

class UpperForLocaleTest : public ::testing::TestWithParam<UpperCase> {};

TEST_P(UpperForLocaleTest, CapitalisesByTheLanguagesRules) {
    EXPECT_EQ(upperForLocale(GetParam().text, QString::fromLatin1(GetParam().locale)),
              GetParam().expected);
}

// The same text under two locales shows the rule: "Senin için" gives "SENİN İÇİN" for "tr" and
// "SENIN IÇIN" for "en". Capitals can be longer than their source, as "Straße" has six letters and
// "STRASSE" seven, so callers cannot count on an unchanged length. "tr_!!" must not pass for
// Turkish: "için" then gives "IÇIN".
INSTANTIATE_TEST_SUITE_P(
    Cases, UpperForLocaleTest,
    ::testing::Values(
        UpperCase{"tr_dotted_i_stays_dotted", "tr", QStringLiteral("Senin için"),
                  QStringLiteral("SENİN İÇİN")},
        UpperCase{"tr_dotless_i_stays_dotless", "tr", QStringLiteral("ılık"),
                  QStringLiteral("ILIK")},
        UpperCase{"tr_with_country", "tr_TR", QStringLiteral("müziğin"), QStringLiteral("MÜZİĞİN")},
        UpperCase{"en_i_is_plain_capital", "en", QStringLiteral("Senin için"),
                  QStringLiteral("SENIN IÇIN")},
        UpperCase{"de_sharp_s", "de", QStringLiteral("Straße"), QStringLiteral("STRASSE")},
        UpperCase{"pl_accents_kept", "pl", QStringLiteral("Dla ciebie źródła"),
                  QStringLiteral("DLA CIEBIE ŹRÓDŁA")},
        UpperCase{"malformed_locale_uses_default", "tr_!!", QStringLiteral("için"),
                  QStringLiteral("IÇIN")},
        UpperCase{"empty", "tr", QString(), QString()}),
    [](const ::testing::TestParamInfo<UpperCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::l10n
