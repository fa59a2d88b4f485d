/*
 * Checks the route table from both ends: the URI that a Navigate type builds must open the right
 * page, and that type must read the same arguments back from the route state. A parameterised test
 * does this round trip with a fresh delegate per row. The tests after it cover the order of the
 * table, arguments taken from path segments, replacing the ratings page in place, and links that
 * two routes could both claim.
 */
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::base::navigation {
namespace {

using router::RouteState;

// A new delegate per call, so pages pushed by one test do not show up in another.
std::shared_ptr<NavlvRouterDelegate> makeHome() {
    return NavlvRouterDelegate::home(std::make_shared<PageRegistry>());
}

// Gives an empty name when there is no page list or the list is empty, so a route that does not
// open fails as a plain mismatch and not as a crash.
QString topName(NavlvRouterDelegate &home) {
    return home.pages() && !home.pages()->empty() ? home.pages()->back().name : QString();
}

// Each route: the URI its Navigate builds, the page it opens, and what the
// page reads back from the state.
struct RouteCase {
    const char *name;
    // A function, so the URI is built while the test of that row runs.
    std::function<QUrl()> uri;
    const char *page;
    // Holds the expectations on the arguments read back; it gets the state that the delegate
    // stored, not the URI that was pushed.
    std::function<void(const RouteState &)> check;
};

class RouteRoundTrip : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteRoundTrip, NavigateUriOpensItsPageAndReadsBack) {
    const auto home = makeHome();
    const QUrl uri = GetParam().uri();
    // A fresh delegate and a single push, so the page on top is the one this URI opened.
    home->push(uri);
    EXPECT_EQ(topName(*home), QString::fromLatin1(GetParam().page)) << uri.toString().toStdString();
    const RouteState &current = home->currentConfiguration();
    // A Navigate may build a relative URI, such as "artist?id=1", but the delegate must hold it
    // with a leading slash.
    EXPECT_TRUE(current.uri->path().startsWith(QLatin1Char('/')));
    GetParam().check(current);
}

// For rows whose page is checked without reading arguments back.
const auto noCheck = [](const RouteState &) {};

template <RouteId Id>
RouteCase simple(const char *name, const char *page) {
    // The route is a template argument, so the lambda needs no capture and each route gets its own
    // function.
    return RouteCase{name, []() { return SimpleNavigate<Id>::getUri(); }, page, noCheck};
}

// Rows with arguments use awkward values on purpose, such as slashes, spaces, ampersands and
// braces, so that missing escaping shows up as a changed argument.
INSTANTIATE_TEST_SUITE_P(
    Table, RouteRoundTrip,
    ::testing::Values(
        simple<RouteId::home>("home", "HomePage"), simple<RouteId::intro>("intro", "IntroPage"),
        simple<RouteId::login>("login", "LoginPage"),
        RouteCase{"playlist_author_likes",
                  []() {
                      return PlaylistAuthorNavigate::getUri(true, QStringLiteral("pl.1"),
                                                            QStringLiteral("us"));
                  },
                  "PlaylistAuthor",
                  [](const RouteState &s) {
                      // The arguments compare as one value. Their order is store, id, likes, while
                      // getUri() takes likes first, then the id and the store.
                      EXPECT_EQ(
                          PlaylistAuthorNavigate::settings(s),
                          (PlaylistAuthorArgs{QStringLiteral("us"), QStringLiteral("pl.1"), true}));
                  }},
        RouteCase{"playlist_author_dislikes",
                  []() {
                      // The slash and the blank in the id must come back unchanged. An unescaped
                      // slash would split the id into two path segments.
                      return PlaylistAuthorNavigate::getUri(false, QStringLiteral("p/1 x"),
                                                            QStringLiteral("de"));
                  },
                  "PlaylistAuthor",
                  [](const RouteState &s) {
                      EXPECT_EQ(PlaylistAuthorNavigate::settings(s),
                                (PlaylistAuthorArgs{QStringLiteral("de"), QStringLiteral("p/1 x"),
                                                    false}));
                  }},
        RouteCase{"playlist_detail",
                  []() {
                      // The "&" in the title has to be escaped, or the query would end the title
                      // at "Rock ". The last argument is absent and must come back as absent, not
                      // as an empty string.
                      return PlaylistDetailNavigate::getUri(
                          PlaylistDetailArgs{QStringLiteral("pl.9"), QStringLiteral("us"), true,
                                             QStringLiteral("Rock & Roll"), std::nullopt});
                  },
                  "PlaylistDetailPage",
                  [](const RouteState &s) {
                      EXPECT_EQ(
                          PlaylistDetailNavigate::settings(s),
                          (PlaylistDetailArgs{QStringLiteral("pl.9"), QStringLiteral("us"), true,
                                              QStringLiteral("Rock & Roll"), std::nullopt}));
                  }},
        RouteCase{
            "album",
            []() { return AlbumNavigate::getUri(QStringLiteral("123"), QStringLiteral("gb")); },
            "AlbumPage",
            [](const RouteState &s) {
                EXPECT_EQ(AlbumNavigate::settings(s),
                          (AlbumArgs{QStringLiteral("123"), QStringLiteral("gb")}));
            }},
        simple<RouteId::allPlaylist>("all_playlist", "AllPlaylistPage"),
        RouteCase{"apple_music_link",
                  []() {
                      // A whole link as an argument: its own "?", "=" and "&" must be escaped, or
                      // "j=2" would turn into a parameter of the route.
                      return AppleMusicLinkNavigate::getUri(
                          QStringLiteral("https://music.example/x?i=1&j=2"));
                  },
                  "AppleMusicLinkPage",
                  [](const RouteState &s) {
                      EXPECT_EQ(AppleMusicLinkNavigate::settings(s),
                                QStringLiteral("https://music.example/x?i=1&j=2"));
                  }},
        RouteCase{"artist",
                  []() {
                      // The braces of the size pattern are not allowed in a URI as they stand, so
                      // they too must survive escaping and decoding.
                      return ArtistNavigate::getUri(
                          ArtistArgs{QStringLiteral("a1"), QStringLiteral("us"),
                                     QStringLiteral("{w}x{h}"), QStringLiteral("Name")});
                  },
                  "ArtistPage",
                  [](const RouteState &s) {
                      EXPECT_EQ(ArtistNavigate::settings(s),
                                (ArtistArgs{QStringLiteral("a1"), QStringLiteral("us"),
                                            QStringLiteral("{w}x{h}"), QStringLiteral("Name")}));
                  }},
        simple<RouteId::currentPlay>("current_play", "CurrentPlayPage"),
        simple<RouteId::developing>("developing", "DevelopingPage"),
        simple<RouteId::feed>("feed", "FeedPage"),
        simple<RouteId::library>("library", "LibraryPlaylistPage"),
        simple<RouteId::notifications>("notifications", "NotificationsPage"),
        simple<RouteId::ownerDevices>("owner_devices", "OwnerDevicesPage"),
        simple<RouteId::family>("family", "RelationshipsPage-family"),
        simple<RouteId::friends>("friends", "RelationshipsPage-friends"),
        simple<RouteId::relationshipRequests>("relationship_requests",
                                              "RelationshipsPage-requests"),
        RouteCase{"invite",
                  []() { return RelationshipInviteNavigate::getUri(QStringLiteral("  tok-1 ")); },
                  "RelationshipInvitePage",
                  [](const RouteState &s) {
                      // The blanks around the token are gone, since getUri() trims it.
                      EXPECT_EQ(RelationshipInviteNavigate::settings(s), QStringLiteral("tok-1"));
                  }},
        RouteCase{"invite_without_token",
                  []() { return RelationshipInviteNavigate::getUri(QString()); },
                  "RelationshipInvitePage",
                  [](const RouteState &s) {
                      EXPECT_EQ(RelationshipInviteNavigate::settings(s), QString());
                  }},
        RouteCase{"recent", []() { return RecentNavigate::getUri(2); }, "RecentPage",
                  [](const RouteState &s) { EXPECT_EQ(RecentNavigate::settings(s), 2); }},
        simple<RouteId::recommendation>("recommendation", "RecommendationPage"),
        simple<RouteId::search>("search", "SearchPage"),
        simple<RouteId::shareLinks>("share_links", "ShareLinksPage"),
        simple<RouteId::topPlaylist>("top_playlist", "TopPlaylistPage"),
        simple<RouteId::settings>("settings", "SettingsPage"),
        RouteCase{"update", []() { return UpdateNavigate::getUri(); }, "UpdatePage", noCheck},
        RouteCase{"rating", []() { return RatingNavigate::getUri(-1); }, "RatingPage",
                  [](const RouteState &s) { EXPECT_EQ(RatingNavigate::settings(s), -1); }},
        RouteCase{"spotify", []() { return SpotifyNavigate::getUri(QStringLiteral("sp1")); },
                  "SpotifyPage",
                  [](const RouteState &s) {
                      EXPECT_EQ(SpotifyNavigate::settings(s), QStringLiteral("sp1"));
                  }},
        RouteCase{"error",
                  []() { return ErrorNavigate::getUri(QStringLiteral("Not found & gone")); },
                  "ErrorPage",
                  [](const RouteState &s) {
                      EXPECT_EQ(s.uri->path(), QStringLiteral("/error"));
                      // Decodes fully, because a "%26" in the value would otherwise be left as it
                      // is and not match the "&".
                      EXPECT_EQ(QUrlQuery(*s.uri).queryItemValue(QStringLiteral("exception_key"),
                                                                 QUrl::FullyDecoded),
                                QStringLiteral("Not found & gone"));
                      // A link carries no error object.
                      EXPECT_EQ(ErrorNavigate::settings(s), nullptr);
                  }},
        simple<RouteId::unknown>("unknown", "UnknownPage")),
    [](const ::testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });

TEST(RouteTable, HasTheThirtyRoutesInOrder) {
    const auto home = makeHome();
    // Counts the routes of the delegate, while the two checks below look at allRoutes(); the
    // unknown page must be the last entry there.
    ASSERT_EQ(home->routes().size(), 30U);
    EXPECT_EQ(QString::fromLatin1(allRoutes().front().pageName), QStringLiteral("HomePage"));
    EXPECT_EQ(QString::fromLatin1(allRoutes().back().pageName), QStringLiteral("UnknownPage"));
    // Nothing has been pushed yet, so this is where a new delegate starts.
    EXPECT_EQ(home->currentConfiguration().location(), QStringLiteral("/intro"));
}

TEST(RouteTable, ParametersFallBackToPathSegments) {
    // In the path the store comes before the id, while AlbumArgs takes the id first:
    // "/album/us/1440" gives the id "1440" and the store "us".
    const RouteState album{QUrl(QStringLiteral("/album/us/1440")), nullptr, {}};
    EXPECT_EQ(AlbumNavigate::settings(album),
              (AlbumArgs{QStringLiteral("1440"), QStringLiteral("us")}));
    // With no segments to fall back to, the id is an empty string but the store is absent; the two
    // kinds of missing value differ.
    EXPECT_EQ(AlbumNavigate::settings(RouteState{QUrl(QStringLiteral("/album")), nullptr, {}}),
              (AlbumArgs{QString(), std::nullopt}));
    // Names the store twice. The query wins, so the store is "gb" and not "us", while the id still
    // comes from the path.
    const RouteState playlist{QUrl(QStringLiteral("/playlist/us/pl.1?store=gb")), nullptr, {}};
    EXPECT_EQ(PlaylistDetailNavigate::settings(playlist).id, QStringLiteral("pl.1"));
    EXPECT_EQ(PlaylistDetailNavigate::settings(playlist).store, QStringLiteral("gb"));
    EXPECT_EQ(
        SpotifyNavigate::settings(RouteState{QUrl(QStringLiteral("/spotify/xyz")), nullptr, {}}),
        QStringLiteral("xyz"));
    // A rating that is not a number reads as 1.
    EXPECT_EQ(
        RatingNavigate::settings(RouteState{QUrl(QStringLiteral("/rating?rating=x")), nullptr, {}}),
        1);
    // An artist link with absent values keeps the keys, which read as "".
    EXPECT_EQ(ArtistNavigate::getUri(
                  ArtistArgs{QStringLiteral("1"), std::nullopt, std::nullopt, std::nullopt})
                  .toString(),
              QStringLiteral("artist?id=1&store&artwork&name"));
}

// Switching the ratings page's mode replaces that page alone: the page it
// was opened from stays under it (its Back leads there), and switching
// back and forth adds nothing to the stack.
TEST(RouteTable, SwitchingTheRatingModeReplacesOnlyTheRatingsPage) {
    const auto home = makeHome();
    // The page that must still be underneath at the end.
    home->push(QUrl(QStringLiteral("search")));
    home->push(RatingNavigate::getUri(1));
    // Taken before the first switch; both switches must leave the depth at this number. It counts
    // at least the search page and the ratings page.
    const std::size_t depth = home->buildPage().size();
    ASSERT_GE(depth, 2U);
    // The page name stays the same after the switch, so the rating read from the state is what
    // shows that the mode changed.
    RatingNavigate::switchTo(*home, -1);
    EXPECT_EQ(home->buildPage().size(), depth);
    EXPECT_EQ(topName(*home), QStringLiteral("RatingPage"));
    EXPECT_EQ(RatingNavigate::settings(home->currentConfiguration()), -1);
    RatingNavigate::switchTo(*home, 1);
    EXPECT_EQ(home->buildPage().size(), depth);
    EXPECT_EQ(RatingNavigate::settings(home->currentConfiguration()), 1);
    // One step back has to lead to the search page. Had a switch pushed a page, a ratings page
    // would be on top here.
    home->pop();
    EXPECT_EQ(topName(*home), QStringLiteral("SearchPage"));
}

// The expected flag is the only thing that differs in the result; all paths open the same page.
struct AuthorCase {
    const char *name;
    const char *path;
    bool likes;
};

class AuthorLinks : public ::testing::TestWithParam<AuthorCase> {};

TEST_P(AuthorLinks, OnlyDislikesOpensTheDislikesView) {
    const auto home = makeHome();
    home->push(QUrl(QString::fromLatin1(GetParam().path)));
    EXPECT_EQ(topName(*home), QStringLiteral("PlaylistAuthor"));
    EXPECT_EQ(PlaylistAuthorNavigate::settings(home->currentConfiguration()).likes,
              GetParam().likes);
}

// The likes view is the default: a path of four segments gives it, and so does an unknown fifth
// segment. The exact word "dislikes" in fifth place gives the other view.
INSTANTIATE_TEST_SUITE_P(
    Author, AuthorLinks,
    ::testing::Values(AuthorCase{"four_segments", "playlist/us/lv.a-1/author", true},
                      AuthorCase{"dislikes", "playlist/us/lv.a-1/author/dislikes", false},
                      AuthorCase{"other_fifth", "playlist/us/lv.a-1/author/whatever", true}),
    [](const ::testing::TestParamInfo<AuthorCase> &info) { return std::string(info.param.name); });

TEST(RouteTable, AuthorAndDetailLinksMatchExactlyOneOfTheTwo) {
    const auto home = makeHome();
    // Asks each matcher directly, because a push shows just the page that was opened and would
    // hide a second route that also matches.
    const auto countMatches = [&home](const char *uri) {
        const RouteState state =
            NavlvRouterDelegate::absolute(RouteState{QUrl(QString::fromLatin1(uri)), nullptr, {}});
        int matches = 0;
        for (const auto &route : home->routes()) {
            // Adds one for each route that accepts the state. No early exit, so an overlap gives 2
            // and a link that nobody claims gives 0.
            matches += route.matcher(state) ? 1 : 0;
        }
        return matches;
    };
    // Both links start with "playlist", so the author route and the detail route must tell them
    // apart by the rest of the URI.
    EXPECT_EQ(countMatches("playlist/us/lv.a-1/author"), 1);
    EXPECT_EQ(countMatches("playlist?id=pl.1"), 1);
}

} // namespace
} // namespace lirva::app::base::navigation
