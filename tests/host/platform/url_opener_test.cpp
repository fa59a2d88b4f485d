/*
 * Checks which links isOpenableExternalUrl accepts: each case's text becomes a QUrl and the answer
 * is compared with the expected flag. The cases pass web links that have a host and mail links
 * that have an address, and refuse other schemes, plain paths and the empty URL.
 */
#include "host/platform/url_opener.h"

#include <gtest/gtest.h>

namespace lirva::host::platform {
namespace {

struct Case {
    const char *name;
    const char *url;
    bool openable;
};

class OpenableExternalUrl : public ::testing::TestWithParam<Case> {};

TEST_P(OpenableExternalUrl, AllowsOnlyWebAndMailLinks) {
    EXPECT_EQ(isOpenableExternalUrl(QUrl(QString::fromUtf8(GetParam().url))), GetParam().openable);
}

INSTANTIATE_TEST_SUITE_P(Links, OpenableExternalUrl,
                         ::testing::Values(Case{"https", "https://example.com/page?x=1", true},
                                           Case{"http", "http://example.com", true},
                                           Case{"upperCaseScheme", "HTTPS://example.com", true},
                                           Case{"mailto", "mailto:someone@example.com", true},
                                           Case{"mailtoEmpty", "mailto:", false},
                                           Case{"httpsNoHost", "https:///path", false},
                                           Case{"file", "file:///bin/sh", false},
                                           Case{"customScheme", "lirvaapp://open", false},
                                           Case{"javascript", "javascript:alert(1)", false},
                                           Case{"relative", "/etc/passwd", false},
                                           Case{"empty", "", false}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             // The name becomes part of the test's name, so it must be unique here
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::host::platform
