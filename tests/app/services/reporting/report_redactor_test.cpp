/*
 * Pins down what the redactor removes from links, free text and server responses, and what it
 * leaves readable. Two tables of input and expected output drive the link and text tests, and
 * single tests cover response summaries and length capping. Expected strings are compared in full,
 * so a change to the mask text or to the shape of a kept link breaks many rows at once.
 */
#include "app/services/reporting/report_redactor.h"

#include <gtest/gtest.h>

namespace lirva::app::services::reporting {
namespace {

struct ReportRedactorCase {
    const char *name;
    QString input;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure.
// It has to stay in the same namespace as the struct.
void PrintTo(const ReportRedactorCase &c, std::ostream *os) {
    *os << c.name;
}

class RedactLinkTest : public ::testing::TestWithParam<ReportRedactorCase> {};

TEST_P(RedactLinkTest, MasksSecretsKeepsShape) {
    EXPECT_EQ(ReportRedactor::redactLink(GetParam().input), GetParam().expected);
}

// Masking depends on the route: the part after share, s or invite is hidden, while a playlist path
// stays whole. In a full link the query keeps its keys and loses its values; in the bare path the
// whole query becomes one mask, so x=1 leaves no x behind. User info is removed without a mask.
INSTANTIATE_TEST_SUITE_P(
    Links, RedactLinkTest,
    ::testing::Values(
        ReportRedactorCase{"web_share_link", "https://lirva.app/share/AbC123",
                           "https://lirva.app/share/[REDACTED]"},
        ReportRedactorCase{"web_short_share_link", "https://lirva.app/s/AbC123",
                           "https://lirva.app/s/[REDACTED]"},
        ReportRedactorCase{"invite_link", "https://lirva.app/invite/tok-42",
                           "https://lirva.app/invite/[REDACTED]"},
        ReportRedactorCase{"app_scheme_share", "lirvaapp://share/AbC123",
                           "lirvaapp://share/[REDACTED]"},
        ReportRedactorCase{"app_scheme_invite", "lirvaapp://invite/tok-42",
                           "lirvaapp://invite/[REDACTED]"},
        ReportRedactorCase{
            "query_values_masked", "https://lirva.app/api/spotify/callback?code=x1&state=y2",
            "https://lirva.app/api/spotify/callback?code=[REDACTED]&state=[REDACTED]"},
        ReportRedactorCase{"user_info_dropped", "https://bob:pw@lirva.app/settings",
                           "https://lirva.app/settings"},
        ReportRedactorCase{"fragment_masked", "https://lirva.app/x#access_token=abc",
                           "https://lirva.app/x#[REDACTED]"},
        ReportRedactorCase{"catalogue_link_kept", "https://lirva.app/playlist/us/pl.123",
                           "https://lirva.app/playlist/us/pl.123"},
        ReportRedactorCase{"route_link_kept", "lirvaapp://settings", "lirvaapp://settings"},
        ReportRedactorCase{"bare_path_share", "share/AbC123?x=1", "share/[REDACTED]?[REDACTED]"},
        ReportRedactorCase{"plain_text_kept", "hello", "hello"}));

class RedactTextTest : public ::testing::TestWithParam<ReportRedactorCase> {};

TEST_P(RedactTextTest, MasksCredentialsAndLinks) {
    EXPECT_EQ(ReportRedactor::redactText(GetParam().input), GetParam().expected);
}

// Here the secret sits inside other text, so the words around it must survive unchanged, as
// "cannot open" and "now" do in the first row. The empty text must come back empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, RedactTextTest,
    ::testing::Values(
        ReportRedactorCase{"link_inside_message", "cannot open https://lirva.app/s/AbC123 now",
                           "cannot open https://lirva.app/s/[REDACTED] now"},
        ReportRedactorCase{"bearer", "Authorization: Bearer abc.def",
                           "Authorization: Bearer [REDACTED]"},
        ReportRedactorCase{"json_token", R"({"token":"t0p"})", R"({"token":"[REDACTED]"})"},
        ReportRedactorCase{"nothing_secret", "plain failure", "plain failure"},
        ReportRedactorCase{"empty", "", ""}));

TEST(ReportRedactorTest, SummarizesAResponseWithoutItsValues) {
    const toolkit::Value response = {{"meta", {{"account", "OnboardingRequired"}, {"count", 2}}},
                                     {"data", toolkit::Value::array({1, 2, 3})},
                                     {"token", "s3cr3t"},
                                     {"ok", true},
                                     {"none", nullptr}};
    // Scalars are replaced by their type, arrays by their length (three items give <array:3>), and
    // objects are walked into, so "count" inside "meta" is summarized too. Null stays null. The
    // comparison is on text, so key order matters as well.
    EXPECT_EQ(
        ReportRedactor::summarizeResponse(response),
        R"({"meta":{"account":"<string>","count":"<number>"},"data":"<array:3>","token":"<string>",)"
        R"("ok":"<bool>","none":null})");
}

TEST(ReportRedactorTest, CapsLongTexts) {
    // 5000 characters capped at 100 leave 4900 to report. The note is added after the kept 100, so
    // the result is longer than the cap; text under the cap gets no note.
    const QString text(5000, QLatin1Char('a'));
    const QString capped = ReportRedactor::capped(text, 100);
    EXPECT_TRUE(capped.startsWith(QString(100, QLatin1Char('a'))));
    EXPECT_TRUE(capped.endsWith(QStringLiteral("[cut 4900 chars]")));
    EXPECT_EQ(ReportRedactor::capped(QStringLiteral("short"), 100), QStringLiteral("short"));
}

} // namespace
} // namespace lirva::app::services::reporting
