/*
 * Checks that a value put into a URL path is escaped into a single segment and stays one all the
 * way to the server. A case is first escaped on its own, then built into an address by Api, then
 * sent, and the target the server saw must match the expected bytes. The last test covers the
 * values that are refused with an exception because escaping cannot make them harmless.
 */
#include "app/base/config/api.h"
#include "tests/app/services/network/https/pipeline_test_support.h"

namespace lirva::app::services::network {
namespace {

using base::config::EndPoint;
using test::ScriptedReply;
using test::ScriptedRequest;

// The value is read as UTF-8 and its escaped form as Latin-1, which is enough because escaped text
// is plain ASCII.
struct PathSegmentCase {
    const char *name;
    const char *value;
    // The segment as it must appear in the address sent.
    const char *encoded;
};

class PathSegmentTest
    : public PipelineFixture
    , public ::testing::WithParamInterface<PathSegmentCase> {};

// A value from a link or another user stays one segment under
// "/v1/catalog/songs/" and is followed by "/tracks", with nothing added to
// the query.
TEST_P(PathSegmentTest, AValueStaysOneSegmentOnTheWire) {
    const PathSegmentCase &c = GetParam();
    const QString value = QString::fromUtf8(c.value);
    const QString segment = HttpsRequestBase::pathSegment(value);
    EXPECT_EQ(segment, QString::fromLatin1(c.encoded));

    base::config::ApiBase base = base::config::ApiBase::empty();
    base.domain = server.host() + u':' + QString::number(server.port());
    // Without a prefix the path starts with the version, which gives the "/v1/catalog/" that the
    // expected target begins with.
    base.apiPrefix = std::nullopt;
    base.version = QStringLiteral("v1");
    const base::config::Api api(QStringLiteral("catalog"), base);
    // The raw value goes in here, not the escaped segment, because the end point does its own
    // escaping. An escaped segment would be escaped twice: "a%2Fb" would become "a%252Fb".
    const QUrl url = api.getUrl(
        EndPoint::withParamListInTheEnd(QStringLiteral("songs"), {value, QStringLiteral("tracks")}),
        base::config::QueryParameters{{QStringLiteral("l"), utils::Json("en")}});
    const QByteArray expectedTarget =
        QByteArray("/v1/catalog/songs/") + c.encoded + QByteArray("/tracks?l=en");
    // Both parts are asked for fully encoded. By default QUrl decodes the path, and "%2F" would
    // then look like a real slash.
    EXPECT_EQ((url.path(QUrl::FullyEncoded) + u'?' + url.query(QUrl::FullyEncoded)).toLatin1(),
              expectedTarget);

    // The server sees the same target, whole.
    QByteArray seenTarget;
    // The route is scripted with the unescaped value, while the check below uses the target as it
    // was received, so a wrongly escaped address cannot pass by matching the route.
    server.route(QStringLiteral("/v1/catalog/songs/") + value + QStringLiteral("/tracks"),
                 [&seenTarget](const ScriptedRequest &request) {
                     seenTarget = request.target;
                     return ScriptedReply::json(200, R"({"id":"1"})");
                 });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = url;
    auto reply = service->invoke(std::make_shared<const PipelineJsonRequest>(def));
    (void)test::runTask(std::move(reply));
    EXPECT_EQ(seenTarget, expectedTarget);
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests().front().target, expectedTarget);
}

// In the escaped_slash row the percent sign itself is escaped, so text that already looks escaped
// is taken literally. In the space_and_unicode row each letter becomes its two UTF-8 bytes: "Æ"
// gives C3 86 and "ø" gives C3 B8.
INSTANTIATE_TEST_SUITE_P(
    Values, PathSegmentTest,
    ::testing::Values(PathSegmentCase{"plain_id", "1440857781", "1440857781"},
                      PathSegmentCase{"dotted_id", "pl.u-8aAVZ", "pl.u-8aAVZ"},
                      PathSegmentCase{"slash", "a/b", "a%2Fb"},
                      PathSegmentCase{"climbs_up", "../../me/library", "..%2F..%2Fme%2Flibrary"},
                      PathSegmentCase{"query", "1?ids=2", "1%3Fids%3D2"},
                      PathSegmentCase{"fragment", "1#x", "1%23x"},
                      PathSegmentCase{"percent", "100%", "100%25"},
                      PathSegmentCase{"escaped_slash", "a%2Fb", "a%252Fb"},
                      PathSegmentCase{"space_and_unicode", "Æ ø", "%C3%86%20%C3%B8"},
                      PathSegmentCase{"backslash", "a\\b", "a%5Cb"}),
    [](const ::testing::TestParamInfo<PathSegmentCase> &info) {
        return std::string(info.param.name);
    });

// These three would still move the path however they were escaped.
TEST(PathSegment, EmptyAndDotSegmentsAreRefused) {
    for (const char *value : {"", ".", ".."}) {
        EXPECT_THROW((void)HttpsRequestBase::pathSegment(QString::fromLatin1(value)),
                     utils::RequiredException)
            << value;
        // The end point refuses the value while it is being made, before any address exists.
        EXPECT_THROW((void)EndPoint::withParamListInTheEnd(QStringLiteral("playlists"),
                                                           {QString::fromLatin1(value)}),
                     utils::RequiredException)
            << value;
    }
    // Three dots are an ordinary name; only one or two dots have a meaning in a path.
    EXPECT_EQ(HttpsRequestBase::pathSegment(QStringLiteral("...")), QStringLiteral("..."));
}

} // namespace
} // namespace lirva::app::services::network
