// Counts in the Slovak, Serbian, Turkish, Romanian, Polish, Lithuanian,
// Hungarian, Croatian and Czech tables. Several of these languages choose
// among one, few, many and other forms by rules that look at the last digits
// (Polish 22 but not 12, Lithuanian 21 but not 11) or at a fraction (Czech
// 1.5); the played-songs count is a label followed by the number, which reads
// the same in every category. The table below pins both what the plural
// rules say for each number and the text the count shows with it.
#include "app/l10n/custom_localization.h"
#include "app/l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lirva::app::l10n {
namespace {

// Counts: 0, 1, 2, 5, 11, 21, 22, 25, 101 and 1.5.
constexpr std::array<double, 10> kCounts{0, 1, 2, 5, 11, 21, 22, 25, 101, 1.5};
constexpr std::array<const char *, 10> kCountTexts{"0",  "1",  "2",  "5",   "11",
                                                   "21", "22", "25", "101", "1.5"};

struct NinePluralCase {
    const char *language;
    QString label;
    // The plural category of each of kCounts, in order.
    std::array<const char *, 10> categories;
};

void PrintTo(const NinePluralCase &c, std::ostream *os) {
    *os << c.language;
}

class NineTablesPluralTest : public ::testing::TestWithParam<NinePluralCase> {};

TEST_P(NineTablesPluralTest, PlayedSongsCountReadsInEveryCategory) {
    const NinePluralCase &c = GetParam();
    const QString language = QString::fromLatin1(c.language);
    const PluralRules rules(language);
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(language), catalogue);
    for (std::size_t i = 0; i < kCounts.size(); ++i) {
        SCOPED_TRACE(kCountTexts.at(i));
        EXPECT_EQ(pluralCategoryName(rules.select(kCounts.at(i))),
                  QString::fromLatin1(c.categories.at(i)));
        const MessageArguments count{kCounts.at(i) == static_cast<int>(kCounts.at(i))
                                         ? nlohmann::ordered_json(static_cast<int>(kCounts.at(i)))
                                         : nlohmann::ordered_json(kCounts.at(i))};
        EXPECT_EQ(catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), count),
                  c.label + QString::fromLatin1(kCountTexts.at(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, NineTablesPluralTest,
    ::testing::Values(NinePluralCase{"pl",
                                     QStringLiteral("Odtworzone utwory: "),
                                     {"many", "one", "few", "many", "many", "many", "few", "many",
                                      "many", "other"}},
                      NinePluralCase{"cs",
                                     QStringLiteral("Přehrané skladby: "),
                                     {"other", "one", "few", "other", "other", "other", "other",
                                      "other", "other", "many"}},
                      NinePluralCase{"sk",
                                     QStringLiteral("Prehrané skladby: "),
                                     {"other", "one", "few", "other", "other", "other", "other",
                                      "other", "other", "many"}},
                      NinePluralCase{"lt",
                                     QStringLiteral("Klausytos dainos: "),
                                     {"other", "one", "few", "few", "other", "one", "few", "few",
                                      "one", "many"}},
                      NinePluralCase{"hr",
                                     QStringLiteral("Reproducirane pjesme: "),
                                     {"other", "one", "few", "other", "other", "one", "few",
                                      "other", "one", "other"}},
                      NinePluralCase{"sr",
                                     QStringLiteral("Puštene pesme: "),
                                     {"other", "one", "few", "other", "other", "one", "few",
                                      "other", "one", "other"}},
                      NinePluralCase{"ro",
                                     QStringLiteral("Melodii ascultate: "),
                                     {"few", "one", "few", "few", "few", "other", "other", "other",
                                      "few", "few"}},
                      NinePluralCase{"hu",
                                     QStringLiteral("Lejátszott dalok: "),
                                     {"other", "one", "other", "other", "other", "other", "other",
                                      "other", "other", "other"}},
                      NinePluralCase{"tr",
                                     QStringLiteral("Çalınan şarkılar: "),
                                     {"other", "one", "other", "other", "other", "other", "other",
                                      "other", "other", "other"}}),
    [](const ::testing::TestParamInfo<NinePluralCase> &info) {
        return std::string(info.param.language);
    });

// The accessor passes whole counts; one and many read alike, without a
// singular form of the word for song.
TEST(NineTablesPluralTest, AccessorCountIsPlainDigits) {
    MessageCatalogue catalogue;
    const CustomLocalization t =
        CustomLocalization::load(LocaleId(QStringLiteral("pl")), catalogue);
    EXPECT_EQ(t.stationHistoryTrackCount(1), QStringLiteral("Odtworzone utwory: 1"));
    EXPECT_EQ(t.stationHistoryTrackCount(1234), QStringLiteral("Odtworzone utwory: 1234"));
}

} // namespace
} // namespace lirva::app::l10n
