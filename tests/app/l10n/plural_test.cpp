// Plural choice: exact texts first, then the CLDR category of the count in
// the current locale, then the fall-backs; English forms always follow the
// English rules.
#include "app/l10n/custom_localization.h"
#include "test_tables.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// A small Russian table in the stored form the Russian locale will use:
// four categories, the count inside every form.
const QByteArray kPluralRussianTable = R"({
  "localeName": "ru",
  "messages": {
    "album": "Альбом",
    "stationHistoryTrackCount": {
      "one": [0, " трек"], "few": [0, " трека"], "many": [0, " треков"], "other": [0, " трека"]
    },
    "authorSelectedCount": ["Выбрано: ", 0]
  }
})";

// A table of a language without its own texts for the song count, and one
// that renders the track count with one form for every number.
const QByteArray kFrenchTable = R"({
  "localeName": "fr",
  "messages": {"stationHistoryTrackCount": ["Pistes : ", 0]}
})";

struct PluralCase {
    const char *name;
    const char *locale;
    int count;
    QString expected;
};

void PrintTo(const PluralCase &c, std::ostream *os) {
    *os << c.name;
}

class TrackCountTest : public ::testing::TestWithParam<PluralCase> {};

TEST_P(TrackCountTest, ChoosesTheForm) {
    test::FakeTables tables;
    tables.add(QStringLiteral("ru"), kPluralRussianTable).add(QStringLiteral("fr"), kFrenchTable);
    MessageCatalogue catalogue(tables.source());
    const QString locale = QString::fromLatin1(GetParam().locale);
    const auto texts = CustomLocalization::load(
        LocaleId(locale.section(u'_', 0, 0), {},
                 locale.contains(u'_') ? std::optional(locale.section(u'_', 1)) : std::nullopt),
        catalogue);
    EXPECT_EQ(texts.stationHistoryTrackCount(GetParam().count), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TrackCountTest,
    ::testing::Values(
        PluralCase{"en_one", "en", 1, "1 track"}, PluralCase{"en_two", "en", 2, "2 tracks"},
        PluralCase{"en_zero", "en", 0, "0 tracks"}, PluralCase{"ru_one", "ru", 1, "1 трек"},
        PluralCase{"ru_twenty_one", "ru_RU", 21, "21 трек"},
        PluralCase{"ru_eleven", "ru", 11, "11 треков"}, PluralCase{"ru_two", "ru", 2, "2 трека"},
        PluralCase{"ru_twenty_four", "ru", 24, "24 трека"},
        PluralCase{"ru_twelve", "ru", 12, "12 треков"}, PluralCase{"ru_five", "ru", 5, "5 треков"},
        PluralCase{"ru_zero", "ru", 0, "0 треков"},
        PluralCase{"ru_hundred_one", "ru", 101, "101 трек"},
        PluralCase{"fr_single_form", "fr", 1, "Pistes : 1"},
        PluralCase{"fr_single_form_zero", "fr", 0, "Pistes : 0"}),
    [](const ::testing::TestParamInfo<PluralCase> &info) { return std::string(info.param.name); });

// The English forms stand in for a table that lacks the key; they are chosen
// under the English rules, so a count the locale files under "one" (0 in
// French, 21 in Russian) does not read "1 song".
class EnglishFallbackTest : public ::testing::TestWithParam<PluralCase> {};

TEST_P(EnglishFallbackTest, UsesEnglishRules) {
    test::FakeTables tables;
    tables.add(QStringLiteral("ru"), kPluralRussianTable).add(QStringLiteral("fr"), kFrenchTable);
    MessageCatalogue catalogue(tables.source());
    const auto texts =
        CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().locale)), catalogue);
    EXPECT_EQ(texts.artistReleaseSongCount(GetParam().count), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, EnglishFallbackTest,
                         ::testing::Values(PluralCase{"fr_zero", "fr", 0, "0 songs"},
                                           PluralCase{"fr_one", "fr", 1, "1 song"},
                                           PluralCase{"fr_four", "fr", 4, "4 songs"},
                                           PluralCase{"ru_twenty_one", "ru", 21, "21 songs"},
                                           PluralCase{"ru_one", "ru", 1, "1 song"},
                                           PluralCase{"pt_zero", "pt", 0, "0 songs"},
                                           PluralCase{"de_one", "de", 1, "1 song"}),
                         [](const ::testing::TestParamInfo<PluralCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(PluralTest, NonPluralMessagesOfTheTableTakeTheirArguments) {
    test::FakeTables tables;
    tables.add(QStringLiteral("ru"), kPluralRussianTable);
    MessageCatalogue catalogue(tables.source());
    const auto texts = CustomLocalization::load(LocaleId("ru"), catalogue);
    EXPECT_EQ(texts.authorSelectedCount(3), u"Выбрано: 3");
    EXPECT_EQ(texts.album(), u"Альбом");
    EXPECT_EQ(texts.artists(), u"Artists"); // lacking in this table
}

// The fall-backs among forms, with rules whose categories are known.
struct FormCase {
    const char *name;
    const char *rules;
    double count;
    QString expected;
};

void PrintTo(const FormCase &c, std::ostream *os) {
    *os << c.name;
}

class PluralFormsTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(PluralFormsTest, FallsBack) {
    const auto form = [](const char *text) { return MessagePattern({QString::fromUtf8(text)}); };
    // zero and two given, few and many not: "other" stands in for them.
    PluralForms forms(form("other"));
    forms.set(PluralCategory::Zero, form("zero"))
        .set(PluralCategory::One, form("one"))
        .set(PluralCategory::Two, form("two"));
    const PluralRules rules(QString::fromLatin1(GetParam().rules));
    EXPECT_EQ(forms.choose(GetParam().count, rules).format({}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PluralFormsTest,
    ::testing::Values(FormCase{"exact_zero_before_rules", "en", 0, "zero"},
                      FormCase{"exact_two_before_rules", "ru", 2, "two"},
                      FormCase{"whole_number_as_integer", "en", 1.0, "one"},
                      FormCase{"fraction_is_other_in_english", "en", 1.5, "other"},
                      FormCase{"few_without_form_is_other", "ru", 3, "other"},
                      FormCase{"many_without_form_is_other", "ru", 5, "other"},
                      FormCase{"one_by_rule", "ru", 21, "one"},
                      FormCase{"french_one_covers_fractions", "fr", 1.5, "one"},
                      FormCase{"unknown_locale_always_other", "xx", 21, "other"}),
    [](const ::testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

TEST(PluralFormsTest, TwoFallsBackToFew) {
    PluralForms forms(MessagePattern({QStringLiteral("other")}));
    forms.set(PluralCategory::Few, MessagePattern({QStringLiteral("few")}));
    // Slovenian files 102 under "two".
    const PluralRules rules(QStringLiteral("sl"));
    ASSERT_EQ(rules.select(102), PluralCategory::Two);
    EXPECT_EQ(forms.choose(102, rules).format({}), u"few");
}

TEST(PluralTest, PluralMessageRefusesACountThatIsNotANumber) {
    test::FakeTables tables;
    tables.add(QStringLiteral("ru"), kPluralRussianTable);
    MessageCatalogue catalogue(tables.source());
    (void)CustomLocalization::load(LocaleId("ru"), catalogue);
    EXPECT_THROW((void)catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), {"five"}),
                 std::invalid_argument);
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), {5}),
              QStringLiteral("5 треков"));
}

} // namespace
} // namespace lirva::app::l10n
