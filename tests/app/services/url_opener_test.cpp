/*
 * Checks which addresses may be handed to other programs. Each table row is judged twice: directly
 * by isAllowedExternalUrl, and through a SafeUrlOpener that wraps a recording opener. Both must
 * give the same verdict, and the recorder shows whether the address was really passed on.
 */
#include "app/services/url_opener.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace lirva::app::services {
namespace {

struct UrlOpenerCase {
    const char *name;
    QString url;
    bool allowed;
};

// gtest finds this overload through the argument's type, so a failure shows the row's name and not
// the raw bytes of the struct.
void PrintTo(const UrlOpenerCase &c, std::ostream *os) {
    *os << c.name;
}

class ExternalUrlTest : public ::testing::TestWithParam<UrlOpenerCase> {};

TEST_P(ExternalUrlTest, OnlyWebAndMailLeaveTheApp) {
    const QUrl url(GetParam().url);
    EXPECT_EQ(isAllowedExternalUrl(url), GetParam().allowed);

    test::RecordingUrlOpener inner;
    SafeUrlOpener safe(inner);
    EXPECT_EQ(safe.canOpen(url), GetParam().allowed);
    EXPECT_EQ(safe.open(url), GetParam().allowed);
    // canOpen ran before open, so a count of 1 also shows that asking alone opens nothing.
    EXPECT_EQ(inner.opened.size(), GetParam().allowed ? 1U : 0U);
}

// A permitted scheme is not enough: "https:/etc/passwd" has a path but no host and is refused, as
// is a bare "mailto:".
INSTANTIATE_TEST_SUITE_P(
    Schemes, ExternalUrlTest,
    ::testing::Values(UrlOpenerCase{"https", "https://lirva.app/promo", true},
                      UrlOpenerCase{"http", "http://example.org/page?x=1", true},
                      UrlOpenerCase{"upper_case_scheme", "HTTPS://lirva.app/", true},
                      UrlOpenerCase{"mailto", "mailto:team@lirva.app?subject=Hi", true},
                      UrlOpenerCase{"mailto_without_address_or_query", "mailto:", false},
                      UrlOpenerCase{"file", "file:///etc/passwd", false},
                      UrlOpenerCase{"javascript", "javascript:alert(1)", false},
                      UrlOpenerCase{"app_scheme", "lirvaapp://settings", false},
                      UrlOpenerCase{"other_app_scheme", "music://open?x=1", false},
                      UrlOpenerCase{"smb_share", "smb://host/share", false},
                      UrlOpenerCase{"https_without_host", "https:/etc/passwd", false},
                      UrlOpenerCase{"relative", "/promo", false}, UrlOpenerCase{"empty", "", false},
                      UrlOpenerCase{"data", "data:text/html,<b>x</b>", false}));

} // namespace
} // namespace lirva::app::services
