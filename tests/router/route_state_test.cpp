/*
 * Checks how an address is split into segments, when two route states are equal, and that the
 * parser gives back the location and state it was given.
 */
#include "router/base_router_delegate.h"
#include "router/route_state.h"

#include <gtest/gtest.h>

namespace lirva::router {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct SegmentCase {
    const char *name;
    const char *uri;
    QStringList segments;
};

class Segments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segments, AreDecodedPathParts) {
    EXPECT_EQ(RouteState::segmentsOf(QUrl(QString::fromLatin1(GetParam().uri))),
              GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, Segments,
    ::testing::Values(SegmentCase{"root", "/", {}}, SegmentCase{"empty", "", {}},
                      SegmentCase{"scheme_without_path", "lirvaapp://open", {}},
                      SegmentCase{"absolute", "/playlist/us/1", {"playlist", "us", "1"}},
                      SegmentCase{"relative", "album?id=1", {"album"}},
                      SegmentCase{"web_link", "https://lirva.app/s/AbC", {"s", "AbC"}},
                      SegmentCase{"encoded_slash_stays_inside", "/invite/a%2Fb", {"invite", "a/b"}},
                      SegmentCase{"trailing_slash", "/home/", {"home", ""}}),
    [](const ::testing::TestParamInfo<SegmentCase> &info) { return std::string(info.param.name); });

// The inner values differ even in type, 5 against "x", and the states are still equal. A change in
// the JSON from 1 to 2 does count.
TEST(RouteState, EqualityIgnoresTheInnerState) {
    const RouteState a{QUrl(QStringLiteral("/a")), utils::Json{{"k", 1}}, std::any(5)};
    const RouteState b{QUrl(QStringLiteral("/a")), utils::Json{{"k", 1}},
                       std::any(QStringLiteral("x"))};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (RouteState{QUrl(QStringLiteral("/a")), utils::Json{{"k", 2}}, {}}));
    EXPECT_EQ(a.toString(), QStringLiteral("RouteState(uri: /a state: {\"k\":1})"));
}

// The state here is a bare JSON string, so the round trip is not limited to objects.
TEST(StateRouteInformationParser, RoundTripsLocationAndState) {
    const StateRouteInformationParser parser;
    const RouteState state = parser.parseRouteInformation(
        RouteInformation{QStringLiteral("/album?id=1"), utils::Json("s")});
    EXPECT_EQ(state.location(), QStringLiteral("/album?id=1"));
    const RouteInformation back = parser.restoreRouteInformation(state);
    EXPECT_EQ(back.location, QStringLiteral("/album?id=1"));
    EXPECT_EQ(back.state, utils::Json("s"));
}

} // namespace
} // namespace lirva::router
