/*
 * Checks how ApiBase picks its scheme and joins its parts, and how Api builds request addresses on
 * top of it. Tables pair each input with the expected text. The two builders differ on purpose in
 * these expectations: ApiBase's own addresses use plain HTTP for local hosts, while Api::getUrl
 * gives HTTPS even for localhost:8080.
 */
#include "app/base/config/api.h"
#include "app/base/config/api_base.h"

#include <gtest/gtest.h>

namespace lirva::app::base::config {
namespace {

// The name becomes the suffix of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores, as GoogleTest requires.
struct HostCase {
    const char *name;
    const char *domain;
    bool http;
};

class LocalHostRule : public ::testing::TestWithParam<HostCase> {};

TEST_P(LocalHostRule, ChoosesPlainHttpOnlyForLocalHosts) {
    ApiBase base = ApiBase::empty();
    base.domain = QString::fromLatin1(GetParam().domain);
    EXPECT_EQ(base.usesHttp(), GetParam().http) << GetParam().domain;
    EXPECT_EQ(base.baseUrl(),
              (GetParam().http ? QStringLiteral("http://") : QStringLiteral("https://")) +
                  base.domain);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LocalHostRule,
    ::testing::Values(
        HostCase{"localhost", "localhost", true},
        HostCase{"localhost_port", "localhost:8080", true},
        HostCase{"localhost_upper", "LocalHost", true}, HostCase{"ipv6_loopback", "::1", true},
        HostCase{"ipv6_loopback_port", "[::1]:8080", true},
        HostCase{"dot_local", "printer.local", true},
        HostCase{"dot_local_upper", "Printer.LOCAL:631", true},
        HostCase{"ten", "10.0.0.5:3000", true}, HostCase{"ten_top", "10.255.255.255", true},
        HostCase{"loopback", "127.0.0.1", true}, HostCase{"loopback_other", "127.8.9.10:80", true},
        HostCase{"b172_15", "172.15.255.255", false}, HostCase{"b172_16", "172.16.0.1", true},
        HostCase{"b172_31", "172.31.255.1", true}, HostCase{"b172_32", "172.32.0.1", false},
        HostCase{"c192_168", "192.168.1.20", true}, HostCase{"c192_169", "192.169.0.1", false},
        HostCase{"c192_167", "192.167.0.1", false}, HostCase{"public_ip", "8.8.8.8", false},
        HostCase{"eleven", "11.0.0.1", false}, HostCase{"octet_too_big", "256.1.1.1", false},
        HostCase{"three_parts", "10.0.0", false}, HostCase{"short_ipv4", "10.1", false},
        HostCase{"five_parts", "10.0.0.1.5", false}, HostCase{"public_name", "api.example", false},
        HostCase{"local_without_dot", "mylocal", false},
        HostCase{"local_in_middle", "a.local.example", false},
        HostCase{"ipv6_public", "[2001:db8::1]", false}),
    [](const ::testing::TestParamInfo<HostCase> &info) { return std::string(info.param.name); });

TEST(ApiBase, UrlAddsThePrefixBetweenSlashes) {
    ApiBase base = ApiBase::empty();
    base.domain = QStringLiteral("127.0.0.1:8080");
    base.apiPrefix = QStringLiteral("api");
    EXPECT_EQ(base.url(), QStringLiteral("http://127.0.0.1:8080/api/"));
    // An absent prefix and an empty one must give the same address. Joining an empty prefix
    // blindly would leave a double slash at the end.
    base.apiPrefix.reset();
    EXPECT_EQ(base.url(), QStringLiteral("http://127.0.0.1:8080/"));
    base.apiPrefix = QString();
    EXPECT_EQ(base.url(), QStringLiteral("http://127.0.0.1:8080/"));
}

// Prefix and version are optional so that a row can tell an absent value from an empty text; for
// the version the table holds a row of each kind.
struct UrlCase {
    const char *name;
    const char *domain;
    std::optional<QString> prefix;
    std::optional<QString> version;
    const char *endpoint;
    const char *expected;
};

class ApiGetUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ApiGetUrl, BuildsTheHttpsPath) {
    const UrlCase &c = GetParam();
    ApiBase base = ApiBase::empty();
    base.domain = QString::fromLatin1(c.domain);
    base.apiPrefix = c.prefix;
    base.version = c.version;
    // The name given to Api becomes a path segment between the version and the endpoint: "api",
    // "v1", "catalog" and "x" join as /api/v1/catalog/x.
    const Api api(QStringLiteral("catalog"), base);
    EXPECT_EQ(api.getUrl(EndPoint::withoutParams(QString::fromLatin1(c.endpoint))).toString(),
              QString::fromLatin1(c.expected));
}

// With an empty endpoint the ending depends on the version: "V" gives /V/catalog without a slash,
// while an empty version gives /catalog/ with one. An empty prefix or version adds no segment of
// its own, so no double slash appears.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApiGetUrl,
    ::testing::Values(UrlCase{"version", "api.example", std::nullopt, QStringLiteral("V"),
                              "us/songs", "https://api.example/V/catalog/us/songs"},
                      UrlCase{"version_local_domain", "localhost:8080", std::nullopt,
                              QStringLiteral("V"), "us/songs",
                              "https://localhost:8080/V/catalog/us/songs"},
                      UrlCase{"version_empty_endpoint", "api.example", std::nullopt,
                              QStringLiteral("V"), "", "https://api.example/V/catalog"},
                      UrlCase{"prefix_and_version", "api.example", QStringLiteral("api"),
                              QStringLiteral("v1"), "x", "https://api.example/api/v1/catalog/x"},
                      UrlCase{"no_version", "api.example", QStringLiteral("api"), std::nullopt, "x",
                              "https://api.example/api/catalog/x"},
                      UrlCase{"empty_version_trailing_slash", "api.example", std::nullopt,
                              QString(), "", "https://api.example/catalog/"},
                      UrlCase{"empty_prefix", "api.example", QString(), QStringLiteral("v1"), "x",
                              "https://api.example/v1/catalog/x"}),
    [](const ::testing::TestParamInfo<UrlCase> &info) { return std::string(info.param.name); });

TEST(Api, QueryDropsAbsentValuesAndKeepsTheTextFormOfOthers) {
    ApiBase base = ApiBase::empty();
    base.domain = QStringLiteral("api.example");
    const Api api(QStringLiteral("search"), base);
    // The null offset must vanish entirely instead of being sent as "offset=" or "offset=null".
    // The number and the flag are sent as plain text.
    const QueryParameters query{{QStringLiteral("term"), utils::Json("a&b c")},
                                {QStringLiteral("limit"), utils::Json(25)},
                                {QStringLiteral("offset"), utils::Json()},
                                {QStringLiteral("explicit"), utils::Json(true)}};
    const QUrl url = api.getUrl(EndPoint::emptyParams(), query);
    // The ampersand inside the value has to become %26, or "a&b c" would be split into two
    // parameters. The remaining parameters keep the order they were listed in.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              QStringLiteral("term=a%26b%20c&limit=25&explicit=true"));
    // Without parameters there must be no query at all, not even a bare question mark.
    EXPECT_FALSE(api.getUrl(EndPoint::emptyParams()).hasQuery());
}

TEST(EndPoint, ParamListGoesAtTheEnd) {
    EXPECT_EQ(EndPoint::withParamListInTheEnd(QStringLiteral("playlists"),
                                              {QStringLiteral("p.1"), QStringLiteral("tracks")})
                  .path(),
              QStringLiteral("playlists/p.1/tracks"));
    // QString treats null and empty text as equal, so this accepts either.
    EXPECT_EQ(EndPoint::emptyParams().path(), QString());
    // The text form carries the enum's type name in front of the value's name.
    EXPECT_EQ(apiPathText(ApiPath::meRating), QStringLiteral("ApiPath.meRating"));
}

} // namespace
} // namespace lirva::app::base::config
