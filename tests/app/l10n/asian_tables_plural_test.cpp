// Counts in the Traditional and Simplified Chinese, Vietnamese, Thai, Malay,
// Korean, Japanese, Indonesian and Hindi tables. Seven of these languages
// have one plural category for every number; Hindi files 0 and 1 under
// "one". The played-songs count is a label followed by the number in all
// nine, so the count 1 reads with the same words as any other; the table
// below pins both what the plural rules say for each number and the text
// the count shows with it.
#include "app/l10n/custom_localization.h"
#include "app/l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace lirva::app::l10n {
namespace {

// Counts: 0, 1, 2, 5, 12, 21, 101, 1500 and 1.5.
constexpr std::array<double, 9> kAsianCounts{0, 1, 2, 5, 12, 21, 101, 1500, 1.5};
constexpr std::array<const char *, 9> kAsianCountTexts{"0",  "1",   "2",    "5",  "12",
                                                       "21", "101", "1500", "1.5"};

struct AsianPluralCase {
    const char *table;
    QString label;
    // The plural category of each of kAsianCounts, in order.
    std::array<const char *, 9> categories;
};

void PrintTo(const AsianPluralCase &c, std::ostream *os) {
    *os << c.table;
}

LocaleId asianPluralLocale(const char *tableName) {
    const QString name = QString::fromLatin1(tableName);
    return name.startsWith(u"zh_") ? LocaleId(QStringLiteral("zh"), name.mid(3)) : LocaleId(name);
}

class AsianTablesPluralTest : public ::testing::TestWithParam<AsianPluralCase> {};

TEST_P(AsianTablesPluralTest, PlayedSongsCountReadsInEveryCategory) {
    const AsianPluralCase &c = GetParam();
    const PluralRules rules(QString::fromLatin1(c.table));
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(asianPluralLocale(c.table), catalogue);
    for (std::size_t i = 0; i < kAsianCounts.size(); ++i) {
        SCOPED_TRACE(kAsianCountTexts.at(i));
        const double count = kAsianCounts.at(i);
        EXPECT_EQ(pluralCategoryName(rules.select(count)), QString::fromLatin1(c.categories.at(i)));
        const MessageArguments arguments{count == static_cast<int>(count)
                                             ? nlohmann::ordered_json(static_cast<int>(count))
                                             : nlohmann::ordered_json(count)};
        EXPECT_EQ(catalogue.findMessage(QStringLiteral("stationHistoryTrackCount"), arguments),
                  c.label + QString::fromLatin1(kAsianCountTexts.at(i)));
    }
}

constexpr std::array<const char *, 9> kAllOther{"other", "other", "other", "other", "other",
                                                "other", "other", "other", "other"};

INSTANTIATE_TEST_SUITE_P(
    Languages, AsianTablesPluralTest,
    ::testing::Values(AsianPluralCase{"zh_Hant", QStringLiteral("已播放歌曲："), kAllOther},
                      AsianPluralCase{"zh_Hans", QStringLiteral("已播放歌曲："), kAllOther},
                      AsianPluralCase{"vi", QStringLiteral("Số bài đã phát: "), kAllOther},
                      AsianPluralCase{"th", QStringLiteral("จำนวนเพลงที่เล่น: "), kAllOther},
                      AsianPluralCase{"ms", QStringLiteral("Lagu dimainkan: "), kAllOther},
                      AsianPluralCase{"ko", QStringLiteral("재생한 곡 수: "), kAllOther},
                      AsianPluralCase{"ja", QStringLiteral("再生した曲数："), kAllOther},
                      AsianPluralCase{"id", QStringLiteral("Lagu yang diputar: "), kAllOther},
                      AsianPluralCase{"hi",
                                      QStringLiteral("चलाए गए गाने: "),
                                      {"one", "one", "other", "other", "other", "other", "other",
                                       "other", "other"}}),
    [](const ::testing::TestParamInfo<AsianPluralCase> &info) {
        return std::string(info.param.table);
    });

// The accessor passes whole counts, written in ASCII digits without
// grouping: never Devanagari or Thai digits.
TEST(AsianTablesPluralTest, AccessorCountIsPlainDigits) {
    MessageCatalogue catalogue;
    const CustomLocalization hindi =
        CustomLocalization::load(LocaleId(QStringLiteral("hi")), catalogue);
    EXPECT_EQ(hindi.stationHistoryTrackCount(1500), QStringLiteral("चलाए गए गाने: 1500"));
    EXPECT_EQ(hindi.stationHistoryTrackCount(1), QStringLiteral("चलाए गए गाने: 1"));
    const CustomLocalization thai =
        CustomLocalization::load(LocaleId(QStringLiteral("th")), catalogue);
    EXPECT_EQ(thai.stationSongSearchSkipped(12), QStringLiteral("เพลงที่คุ้นเคยที่ข้าม: 12"));
}

} // namespace
} // namespace lirva::app::l10n
