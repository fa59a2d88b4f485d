#include "app/services/url_opener.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace lirva::app::services {
namespace {

struct Case {
    const char *name;
    QString url;
    bool allowed;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class ExternalUrlTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExternalUrlTest, OnlyWebAndMailLeaveTheApp) {
    const QUrl url(GetParam().url);
    EXPECT_EQ(isAllowedExternalUrl(url), GetParam().allowed);

    test::RecordingUrlOpener inner;
    SafeUrlOpener safe(inner);
    EXPECT_EQ(safe.canOpen(url), GetParam().allowed);
    EXPECT_EQ(safe.open(url), GetParam().allowed);
    EXPECT_EQ(inner.opened.size(), GetParam().allowed ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ExternalUrlTest,
    ::testing::Values(Case{"https", "https://lirva.app/promo", true},
                      Case{"http", "http://example.org/page?x=1", true},
                      Case{"upper_case_scheme", "HTTPS://lirva.app/", true},
                      Case{"mailto", "mailto:team@lirva.app?subject=Hi", true},
                      Case{"mailto_without_address_or_query", "mailto:", false},
                      Case{"file", "file:///etc/passwd", false},
                      Case{"javascript", "javascript:alert(1)", false},
                      Case{"app_scheme", "lirvaapp://settings", false},
                      Case{"other_app_scheme", "music://open?x=1", false},
                      Case{"smb_share", "smb://host/share", false},
                      Case{"https_without_host", "https:/etc/passwd", false},
                      Case{"relative", "/promo", false}, Case{"empty", "", false},
                      Case{"data", "data:text/html,<b>x</b>", false}));

} // namespace
} // namespace lirva::app::services
