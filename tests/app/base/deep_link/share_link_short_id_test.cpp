/*
 * Runs tables of inputs through shareLinkShortId and pastedShareLinkShortId and compares each
 * result with the id it must give, or with nullopt for a refusal. The first table covers bare
 * codes and links checked against a list of web hosts; a separate test leaves that list out. The
 * second covers pasted text, where a link may lack its scheme or stand at the end of a sentence.
 * Both tables share one case type, and each row becomes a test of its own.
 */
#include "app/base/deep_link/share_link_short_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirva::app::base::deep_link {
namespace {

// One row for either table. A new row needs a name that is unique within its table and made of
// letters, digits and underscores, because it becomes the suffix of the test's name and googletest
// refuses duplicates. An expected nullopt means that the input must be refused, which is not the
// same as an empty id.
struct ShortIdCase {
    const char *name;
    QString input;
    std::optional<QString> expected;
};

class ShareLinkShortIds : public ::testing::TestWithParam<ShortIdCase> {};

TEST_P(ShareLinkShortIds, AreTakenFromEveryFormAPersonMayEnter) {
    // The hosts are listed in lower case; the row with Lirva.App must still match, since host
    // names are compared without regard to case.
    const QStringList webHosts{QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")};
    EXPECT_EQ(shareLinkShortId(GetParam().input, webHosts), GetParam().expected);
}

// The two lengths sit on either side of the limit: 128 characters are still a code, 129 are
// refused.
const QString kLongest(128, QLatin1Char('a'));
const QString kTooLong(129, QLatin1Char('a'));

INSTANTIATE_TEST_SUITE_P(
    Forms, ShareLinkShortIds,
    ::testing::Values(
        ShortIdCase{"bare_code", QStringLiteral("Ab3-x_Z"), QStringLiteral("Ab3-x_Z")},
        ShortIdCase{"bare_code_with_spaces", QStringLiteral("  k9Q\n"), QStringLiteral("k9Q")},
        ShortIdCase{"longest_code", kLongest, kLongest},
        ShortIdCase{"code_too_long", kTooLong, std::nullopt},
        ShortIdCase{"app_link", QStringLiteral("lirvaapp://share/AbC"), QStringLiteral("AbC")},
        ShortIdCase{"app_short_link", QStringLiteral("lirvaapp://s/AbC"), QStringLiteral("AbC")},
        ShortIdCase{"app_open_link", QStringLiteral("lirvaapp://open/share/AbC"),
                    QStringLiteral("AbC")},
        ShortIdCase{"app_path_link", QStringLiteral("lirvaapp:///share/AbC"),
                    QStringLiteral("AbC")},
        ShortIdCase{"web_link", QStringLiteral("https://lirva.app/share/AbC"),
                    QStringLiteral("AbC")},
        ShortIdCase{"web_short_link", QStringLiteral("https://www.lirva.app/s/AbC"),
                    QStringLiteral("AbC")},
        ShortIdCase{"web_link_trailing_slash_and_query",
                    QStringLiteral("https://Lirva.App/share/AbC/?utm=x#top"),
                    QStringLiteral("AbC")},
        ShortIdCase{"web_link_other_host", QStringLiteral("https://evil.example/share/AbC"),
                    std::nullopt},
        ShortIdCase{"web_link_user_info", QStringLiteral("https://x@lirva.app/share/AbC"),
                    std::nullopt},
        ShortIdCase{"empty", QString(), std::nullopt},
        ShortIdCase{"blank", QStringLiteral("   "), std::nullopt},
        ShortIdCase{"dot", QStringLiteral("."), std::nullopt},
        ShortIdCase{"dot_dot", QStringLiteral(".."), std::nullopt},
        ShortIdCase{"app_link_empty_id", QStringLiteral("lirvaapp://share/"), std::nullopt},
        ShortIdCase{"app_link_dot_dot", QStringLiteral("lirvaapp://share/.."), std::nullopt},
        ShortIdCase{"web_link_encoded_dot_dot", QStringLiteral("https://lirva.app/share/%2E%2E"),
                    std::nullopt},
        ShortIdCase{"web_link_encoded_slash", QStringLiteral("https://lirva.app/s/a%2Fb"),
                    std::nullopt},
        ShortIdCase{"web_link_deeper_path", QStringLiteral("https://lirva.app/share/a/b"),
                    std::nullopt},
        ShortIdCase{"web_link_other_route", QStringLiteral("https://lirva.app/invite/AbC"),
                    std::nullopt},
        ShortIdCase{"other_scheme", QStringLiteral("ftp://lirva.app/share/AbC"), std::nullopt},
        ShortIdCase{"code_with_slash", QStringLiteral("a/b"), std::nullopt},
        ShortIdCase{"code_with_query", QStringLiteral("abc?x=1"), std::nullopt},
        ShortIdCase{"non_ascii_letters", QStringLiteral("ссылка"), std::nullopt}),
    [](const ::testing::TestParamInfo<ShortIdCase> &info) { return std::string(info.param.name); });

TEST(ShareLinkShortIdsAnyHost, WithoutWebHostsAWebLinkOfAnyHostGivesItsId) {
    // Leaving out the second argument lifts the host check, so a host that no list names is
    // accepted.
    EXPECT_EQ(shareLinkShortId(QStringLiteral("https://mirror.example/s/AbC")),
              QStringLiteral("AbC"));
    // Any host still means that there must be one: the third slash leaves the host empty, and the
    // link gives nothing.
    EXPECT_FALSE(shareLinkShortId(QStringLiteral("https:///s/AbC")).has_value());
}

// A fixture of its own keeps the tables apart, because googletest runs each TEST_P of a fixture
// with every row instantiated for that fixture.
class PastedShareLinkShortIds : public ::testing::TestWithParam<ShortIdCase> {};

TEST_P(PastedShareLinkShortIds, AreReadOneWayInEveryJoinField) {
    EXPECT_EQ(pastedShareLinkShortId(GetParam().input), GetParam().expected);
}

// A link may be the last word of a sentence, but a bare code counts only as the whole text:
// "later" has the form of a code, yet "see you later" gives nothing. The last row ends in a good
// link after 5000 other characters and is refused, so the length of the whole text matters, not
// just that of the id.
INSTANTIATE_TEST_SUITE_P(
    Pasted, PastedShareLinkShortIds,
    ::testing::Values(
        ShortIdCase{"bare_code", QStringLiteral(" abc123\n"), QStringLiteral("abc123")},
        ShortIdCase{"web_link", QStringLiteral("https://lirva.app/share/abc123"),
                    QStringLiteral("abc123")},
        ShortIdCase{"app_link", QStringLiteral("lirvaapp://s/abc123"), QStringLiteral("abc123")},
        ShortIdCase{"link_without_scheme", QStringLiteral("lirva.app/share/abc123"),
                    QStringLiteral("abc123")},
        ShortIdCase{"www_link_without_scheme", QStringLiteral("www.lirva.app/s/abc123/"),
                    QStringLiteral("abc123")},
        ShortIdCase{"copied_sentence",
                    QStringLiteral("Listen to music with me! https://lirva.app/share/abc123"),
                    QStringLiteral("abc123")},
        ShortIdCase{"copied_sentence_over_two_lines",
                    QStringLiteral("Listen to music with me!\nhttps://lirva.app/share/abc123\n"),
                    QStringLiteral("abc123")},
        ShortIdCase{"copied_sentence_in_greek",
                    QStringLiteral("Άκου μουσική μαζί μου! https://lirva.app/share/abc123"),
                    QStringLiteral("abc123")},
        ShortIdCase{"sentence_with_link_without_scheme",
                    QStringLiteral("join me: lirva.app/share/abc123"), QStringLiteral("abc123")},
        ShortIdCase{"sentence_ending_in_a_word", QStringLiteral("see you later"), std::nullopt},
        ShortIdCase{"sentence_ending_in_another_link",
                    QStringLiteral("look at https://lirva.app/invite/abc123"), std::nullopt},
        ShortIdCase{"link_without_id", QStringLiteral("lirva.app/share/"), std::nullopt},
        ShortIdCase{"path_alone", QStringLiteral("/share/abc123"), std::nullopt},
        ShortIdCase{"deeper_path", QStringLiteral("lirva.app/share/a/b"), std::nullopt},
        ShortIdCase{"encoded_dot_dot", QStringLiteral("lirva.app/share/%2E%2E"), std::nullopt},
        ShortIdCase{"other_scheme_in_sentence", QStringLiteral("see ftp://lirva.app/share/abc"),
                    std::nullopt},
        ShortIdCase{"empty", QString(), std::nullopt},
        ShortIdCase{"far_too_long",
                    QString(5000, QLatin1Char('x')) + QStringLiteral(" https://lirva.app/s/abc"),
                    std::nullopt}),
    [](const ::testing::TestParamInfo<ShortIdCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::base::deep_link
