/*
 * Checks the plain functions that turn counts, search queries and station links into what cards
 * display, plus the small count badge. The functions take all they depend on as arguments, such as
 * the locale and the web host, so the results do not vary with the machine. A station's storefront
 * and its web link follow the same kind of rule: one source is preferred and another is the
 * fallback.
 */
#include "app/components/cards/card_texts.h"
#include "app/components/cards/content_count_badge.h"
#include "app/ui/theme/custom_theme.h"

#include <gtest/gtest.h>

namespace lirva::app::components::cards {
namespace {

const QString kCardTextsWebHost = QStringLiteral("music.example.com");

struct SongLengthCase {
    qint64 count;
    qint64 total;
    const char *text;
};

TEST(SongLengthText, GroupsNumbersAndEndsWithTheNoteSign) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A count of 0 gives no text even when a total is known, and a total of 0 drops the slash and
    // the second number. With both, 1500 of 12000 becomes 1,500/12,000 and the note sign; the
    // commas come from the fixed English locale.
    const SongLengthCase cases[] = {{0, 40, ""},
                                    {12, 0, "12 \u266A"},
                                    {12, 40, "12/40 \u266A"},
                                    {1500, 0, "1,500 \u266A"},
                                    {1500, 12000, "1,500/12,000 \u266A"}};
    for (const SongLengthCase &c : cases) {
        EXPECT_EQ(songLengthText(c.count, c.total, english), QString::fromUtf8(c.text)) << c.count;
    }
}

TEST(EmptySearchRule, NoQueryIsIdleAnyQueryHasNoResults) {
    EXPECT_EQ(emptySearchKind(std::nullopt), EmptySearchKind::idle);
    // A null string has to behave like a missing query, so callers need not turn one into the
    // other first.
    EXPECT_EQ(emptySearchKind(QString()), EmptySearchKind::idle);
    EXPECT_EQ(emptySearchKind(QStringLiteral("abba")), EmptySearchKind::noResults);
}

struct StorefrontCase {
    const char *name;
    std::optional<QString> href;
    std::optional<QString> url;
    std::optional<QString> storefront;
};

class StationStorefrontTest : public ::testing::TestWithParam<StorefrontCase> {};

TEST_P(StationStorefrontTest, ReadsHrefThenWebLink) {
    const StorefrontCase &c = GetParam();
    EXPECT_EQ(stationStorefront(c.href, c.url, kCardTextsWebHost), c.storefront);
}

// The href is read first: the segment after catalog, here de, wins over us in the link. Without an
// href the first path segment of the link counts, but only on the given host. When catalog is the
// last segment nothing follows it, and the result is empty instead of a read past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationStorefrontTest,
    ::testing::Values(
        StorefrontCase{"catalogue_href", QStringLiteral("/v1/catalog/de/stations/ra.1"),
                       std::nullopt, QStringLiteral("de")},
        StorefrontCase{"href_before_url", QStringLiteral("/v1/catalog/de/stations/ra.1"),
                       QStringLiteral("https://music.example.com/us/station/x/ra.1"),
                       QStringLiteral("de")},
        StorefrontCase{"web_link", std::nullopt,
                       QStringLiteral("https://music.example.com/us/station/x/ra.1"),
                       QStringLiteral("us")},
        StorefrontCase{"other_host", std::nullopt, QStringLiteral("https://elsewhere.example/us/x"),
                       std::nullopt},
        StorefrontCase{"catalog_last_segment", QStringLiteral("/v1/catalog"), std::nullopt,
                       std::nullopt},
        StorefrontCase{"none", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StationWebUrl, OwnUrlFirstElseBuiltWithEncodedSegments) {
    EXPECT_EQ(stationWebUrl(QStringLiteral("https://music.example.com/own"), QStringLiteral("us"),
                            QStringLiteral("ra.1"), kCardTextsWebHost)
                  .toString(),
              QStringLiteral("https://music.example.com/own"));
    EXPECT_EQ(
        stationWebUrl(std::nullopt, QStringLiteral("us"), QStringLiteral("ra.1"), kCardTextsWebHost)
            .toString(),
        QStringLiteral("https://music.example.com/us/station/ra.1"));
    // An id cannot move the link to another host or add a query.
    const QUrl hostile = stationWebUrl(std::nullopt, QStringLiteral("us"),
                                       QStringLiteral("@evil.example/?x=1#y"), kCardTextsWebHost);
    // Left raw, the question mark in the id would start a query and the hash sign a fragment.
    // Encoded, both stay part of the last path segment.
    EXPECT_EQ(hostile.host(), kCardTextsWebHost);
    EXPECT_FALSE(hostile.hasQuery());
    EXPECT_FALSE(hostile.hasFragment());
}

TEST(ContentCountBadgeRules, AtLeast20WideAndShowsTheCount) {
    ui::theme::CustomTheme theme;
    ContentCountBadge badge(theme, 3);
    EXPECT_EQ(badge.text(), QStringLiteral("3"));
    // A single digit is about the narrowest text a badge gets, so it puts the minimum width to the
    // test.
    EXPECT_GE(badge.sizeHint().width(), 20);
    EXPECT_EQ(badge.objectName(), QStringLiteral("content_count_badge"));
}

} // namespace
} // namespace lirva::app::components::cards
