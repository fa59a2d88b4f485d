// Counts in the Ukrainian, Belarusian, Kazakh, Georgian, Hebrew, Greek and
// Arabic tables. Ukrainian and Belarusian choose among one, few and many by
// the last digits (21 is one, 22 few, 11 and 25 many); Arabic has all six
// categories (0 zero, 2 two, 3 to 10 few, 11 to 99 many, 100 to 102 other
// again); Hebrew has a form for two. The played-songs count is a label
// followed by the number in all seven tables, so it reads the same in every
// category; the table below pins both what the plural rules say for each
// number and the text the count shows with it.
#include "app/l10n/custom_localization.h"
#include "app/l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lirva::app::l10n {
namespace {

// Counts: 0, 1, 2, 3, 5, 11, 21, 22, 25, 100, 102, 103, 111 and 1.5.
constexpr std::array<double, 14> kScriptCounts{0,  1,  2,   3,   5,   11,  21,
                                               22, 25, 100, 102, 103, 111, 1.5};
constexpr std::array<const char *, 14> kScriptCountTexts{
    "0", "1", "2", "3", "5", "11", "21", "22", "25", "100", "102", "103", "111", "1.5"};

struct ScriptPluralCase {
    const char *language;
    QString label;
    // The plural category of each of kScriptCounts, in order.
    std::array<const char *, 14> categories;
};

void PrintTo(const ScriptPluralCase &c, std::ostream *os) {
    *os << c.language;
}

class ScriptTablesPluralTest : public ::testing::TestWithParam<ScriptPluralCase> {};

TEST_P(ScriptTablesPluralTest, PlayedSongsCountReadsInEveryCategory) {
    const ScriptPluralCase &c = GetParam();
    const QString language = QString::fromLatin1(c.language);
    const PluralRules rules(language);
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(language), catalogue);
    for (std::size_t i = 0; i < kScriptCounts.size(); ++i) {
        SCOPED_TRACE(kScriptCountTexts.at(i));
        const double count = kScriptCounts.at(i);
        EXPECT_EQ(pluralCategoryName(rules.select(count)), QString::fromLatin1(c.categories.at(i)));
        const MessageArguments arguments{count == static_cast<int>(count)
                                             ? nlohmann::ordered_json(static_cast<int>(count))
                                             : nlohmann::ordered_json(count)};
        EXPECT_EQ(catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), arguments),
                  c.label + QString::fromLatin1(kScriptCountTexts.at(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ScriptTablesPluralTest,
    ::testing::Values(
        ScriptPluralCase{"uk",
                         QStringLiteral("Прослухано пісень: "),
                         {"many", "one", "few", "few", "many", "many", "one", "few", "many", "many",
                          "few", "few", "many", "other"}},
        ScriptPluralCase{"be",
                         QStringLiteral("Праслухана песень: "),
                         {"many", "one", "few", "few", "many", "many", "one", "few", "many", "many",
                          "few", "few", "many", "other"}},
        ScriptPluralCase{"ar",
                         QStringLiteral("عدد الأغاني المشغّلة: "),
                         {"zero", "one", "two", "few", "few", "many", "many", "many", "many",
                          "other", "other", "few", "many", "other"}},
        ScriptPluralCase{"he",
                         QStringLiteral("שירים שנוגנו: "),
                         {"other", "one", "two", "other", "other", "other", "other", "other",
                          "other", "other", "other", "other", "other", "other"}},
        ScriptPluralCase{"el",
                         QStringLiteral("Τραγούδια που ακούστηκαν: "),
                         {"other", "one", "other", "other", "other", "other", "other", "other",
                          "other", "other", "other", "other", "other", "other"}},
        ScriptPluralCase{"kk",
                         QStringLiteral("Тыңдалған әндер: "),
                         {"other", "one", "other", "other", "other", "other", "other", "other",
                          "other", "other", "other", "other", "other", "other"}},
        ScriptPluralCase{"ka",
                         QStringLiteral("მოსმენილი სიმღერები: "),
                         {"other", "one", "other", "other", "other", "other", "other", "other",
                          "other", "other", "other", "other", "other", "other"}}),
    [](const ::testing::TestParamInfo<ScriptPluralCase> &info) {
        return std::string(info.param.language);
    });

// The accessor passes whole counts: one, few and many read alike, in
// Western digits with no grouping, and the Arabic text needs no direction
// mark around them.
TEST(ScriptTablesPluralTest, AccessorCountIsPlainDigits) {
    MessageCatalogue catalogue;
    const CustomLocalization arabic =
        CustomLocalization::load(LocaleId(QStringLiteral("ar")), catalogue);
    EXPECT_EQ(arabic.stationHistoryTrackCount(1234), QStringLiteral("عدد الأغاني المشغّلة: 1234"));
    const CustomLocalization ukrainian =
        CustomLocalization::load(LocaleId(QStringLiteral("uk")), catalogue);
    EXPECT_EQ(ukrainian.stationHistoryTrackCount(1), QStringLiteral("Прослухано пісень: 1"));
    EXPECT_EQ(ukrainian.stationSongSearchSkipped(22),
              QStringLiteral("Пропущено знайомих пісень: 22"));
}

} // namespace
} // namespace lirva::app::l10n
