// The invitation route: what `RelationshipInviteNavigate::open` pushes for
// a token, and which token the page reads back from the route.
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"

#include <gtest/gtest.h>

#include <optional>

namespace lirva::app::base::navigation {
namespace relationship_invite_navigate_test {

// A token as the caller passes it, with the location and the token that must come out of it. An
// absent token and an empty one are separate inputs with the same result.
struct InviteOpenCase {
    const char *name;
    std::optional<QString> token;
    // The pushed location, as the router holds it.
    const char *location;
    // The token the page reads from the route.
    QString pageToken;
};

class InviteOpen : public ::testing::TestWithParam<InviteOpenCase> {
protected:
    // A fresh delegate for each test, made with a registry into which the test puts nothing.
    std::shared_ptr<NavlvRouterDelegate> home =
        NavlvRouterDelegate::home(std::make_shared<PageRegistry>());
};

TEST_P(InviteOpen, PushesInviteWithTheTrimmedTokenAsOneSegment) {
    // Counts the tap feedback. It is hooked up before replace(), so the expected total of one also
    // shows that replace() gives none.
    int taps = 0;
    NavigateFeedback feedback;
    feedback.tap = [&taps] { ++taps; };
    home->setFeedback(feedback);
    // Puts one known page at the bottom, so that the pushed invitation makes exactly two.
    home->replace(QUrl(QStringLiteral("home")));
    RelationshipInviteNavigate::open(*home, GetParam().token);
    const std::vector<router::RoutePage> pages = home->buildPage();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pages.back().name, QStringLiteral("RelationshipInvitePage"));
    EXPECT_EQ(home->currentConfiguration().location(), QString::fromUtf8(GetParam().location));
    // Reads the token back from the state of the pushed page, which must undo the escaping seen in
    // the location.
    EXPECT_EQ(RelationshipInviteNavigate::settings(pages.back().state), GetParam().pageToken);
}

// Blanks around the token are cut, so "  tok-1 " gives "/invite/tok-1", and a token of blanks
// alone gives plain "/invite". The characters "?" and "#" become %3F and %23, because unescaped
// they would start a query and a fragment and cut the token short.
INSTANTIATE_TEST_SUITE_P(
    Tokens, InviteOpen,
    ::testing::Values(InviteOpenCase{"none", std::nullopt, "/invite", QString()},
                      InviteOpenCase{"empty", QString(), "/invite", QString()},
                      InviteOpenCase{"blanks_only", QStringLiteral(" \t "), "/invite", QString()},
                      InviteOpenCase{"blanks_around", QStringLiteral("  tok-1 "), "/invite/tok-1",
                                     QStringLiteral("tok-1")},
                      // A "/" in the token stays inside its one segment.
                      InviteOpenCase{"slash_inside", QStringLiteral("a/b"), "/invite/a%2Fb",
                                     QStringLiteral("a/b")},
                      InviteOpenCase{"query_characters", QStringLiteral("a?b#c"),
                                     "/invite/a%3Fb%23c", QStringLiteral("a?b#c")}),
    [](const ::testing::TestParamInfo<InviteOpenCase> &info) {
        // GoogleTest builds the test name from this, so the names in the table keep to letters,
        // digits and underscores and must differ from each other.
        return std::string(info.param.name);
    });

// Here the location is given as text and does not come from open(), so it can have shapes that
// open() would not build.
struct InviteRouteCase {
    const char *name;
    const char *location;
    QString pageToken;
};

class InviteRoute : public ::testing::TestWithParam<InviteRouteCase> {};

// Exactly two segments give the token; the query never does.
TEST_P(InviteRoute, OpensTheInvitationPageWithTheTokenOfTwoSegmentsOnly) {
    const auto home = NavlvRouterDelegate::home(std::make_shared<PageRegistry>());
    // Replaces the page the delegate starts with, so a single page is left to look at.
    home->replace(QUrl(QString::fromUtf8(GetParam().location)));
    const std::vector<router::RoutePage> pages = home->buildPage();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.back().name, QStringLiteral("RelationshipInvitePage"));
    EXPECT_EQ(RelationshipInviteNavigate::settings(pages.back().state), GetParam().pageToken);
}

// All four locations open the invitation page; they differ in the token. "invite/tok" gives "tok",
// while a third segment or a token in the query leaves it empty.
INSTANTIATE_TEST_SUITE_P(
    Routes, InviteRoute,
    ::testing::Values(InviteRouteCase{"one_segment", "invite", QString()},
                      InviteRouteCase{"two_segments", "invite/tok", QStringLiteral("tok")},
                      InviteRouteCase{"three_segments", "invite/tok/more", QString()},
                      InviteRouteCase{"token_in_query", "invite?token=tok", QString()}),
    [](const ::testing::TestParamInfo<InviteRouteCase> &info) {
        return std::string(info.param.name);
    });

// A default RouteState has no URI, so the reader must cope with that and return an empty token.
TEST(InviteRouteState, WithoutAUriReadsNoToken) {
    EXPECT_EQ(RelationshipInviteNavigate::settings(router::RouteState{}), QString());
}

} // namespace relationship_invite_navigate_test
} // namespace lirva::app::base::navigation
