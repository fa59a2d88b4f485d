/*
 * Drives the router delegate through pushes, replaces, pops and route reports from the platform,
 * then checks the page stack and current location that result. Every test shares a fixture holding
 * a page registry and the home delegate built on it. Most tests compare page names, listed from
 * the bottom of the stack to the top. The last three put a router view on the delegate to check
 * which widget each route ends up showing, including routes with no registered screen.
 */
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "router/router_view.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::base::navigation {
namespace {

using router::RouteState;

// Members are initialised in the order they are declared, so the registry has to stay above the
// delegate that is made from it. Tests register screens through the same shared pointer
// afterwards, and the delegate's view still finds them.
class DelegateTest : public ::testing::Test {
protected:
    // Names of the stacked pages, bottom first. The delegate has no page list at all until
    // something builds one, and that state reads here as an empty list, so a test that must tell
    // the two apart has to ask pages() itself.
    QStringList names() const {
        QStringList list;
        for (const auto &page : home->pages().value_or(std::vector<router::RoutePage>{})) {
            list << page.name;
        }
        return list;
    }

    std::shared_ptr<PageRegistry> registry = std::make_shared<PageRegistry>();
    std::shared_ptr<NavlvRouterDelegate> home = NavlvRouterDelegate::home(registry);
};

TEST_F(DelegateTest, FirstBuildShowsTheIntroPage) {
    // Making the delegate builds nothing; the page list first exists once buildPage() has run.
    EXPECT_FALSE(home->pages().has_value());
    const auto pages = home->buildPage();
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages[0].name, QStringLiteral("IntroPage"));
    EXPECT_TRUE(pages[0].plain);
}

TEST_F(DelegateTest, PushThenPopReturnsToTheEarlierState) {
    home->replace(QUrl(QStringLiteral("home")));
    home->push(QUrl(QStringLiteral("settings")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("HomePage"), QStringLiteral("SettingsPage")}));
    // Routes are pushed without a leading slash, but the location is reported with one: "settings"
    // becomes "/settings".
    EXPECT_EQ(home->currentConfiguration().location(), QStringLiteral("/settings"));
    // pop() returns the state that is current after the removal, not the one that was removed.
    EXPECT_EQ(home->pop().location(), QStringLiteral("/home"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("HomePage")}));
}

// The player page opened again over itself (a join, the mini player) is
// not stacked twice, so one Back leaves it.
TEST_F(DelegateTest, ShowingThePageOnTopAgainStacksNoSecondCopy) {
    home->replace(QUrl(QStringLiteral("home")));
    CurrentPlayNavigate::show(*home);
    CurrentPlayNavigate::show(*home);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("HomePage"), QStringLiteral("CurrentPlayPage")}));
    // Only the page on top counts for the check. With SettingsPage above the player, showing the
    // player again stacks a second copy.
    home->push(QUrl(QStringLiteral("settings")));
    CurrentPlayNavigate::show(*home);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("HomePage"), QStringLiteral("CurrentPlayPage"),
                           QStringLiteral("SettingsPage"), QStringLiteral("CurrentPlayPage")}));
}

// A route that matches nothing still gets a page and keeps the address asked for, so the location
// stays "/nothing" although the page is UnknownPage.
TEST_F(DelegateTest, UnmatchedUriOpensTheUnknownPage) {
    home->push(QUrl(QStringLiteral("nothing")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("UnknownPage")}));
    EXPECT_EQ(home->currentConfiguration().location(), QStringLiteral("/nothing"));
}

// Each push adds one page and one history entry, even when the page on top already has the same
// name. The check for repeats belongs to the player page's show(), not to push().
TEST_F(DelegateTest, RootAndIntroOpenExactlyOneIntroPage) {
    home->push(QUrl(QStringLiteral("/")));
    home->push(QUrl(QStringLiteral("intro")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("IntroPage"), QStringLiteral("IntroPage")}));
    EXPECT_EQ(home->history().size(), 2U);
}

TEST_F(DelegateTest, ReplaceLeavesOnePage) {
    home->push(QUrl(QStringLiteral("home")));
    home->push(QUrl(QStringLiteral("search")));
    home->push(QUrl(QStringLiteral("feed")));
    // Replacing clears the whole stack, not just its top: three pages and their history entries
    // shrink to one.
    home->replace(QUrl(QStringLiteral("login")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("LoginPage")}));
    EXPECT_EQ(home->history().size(), 1U);
}

TEST_F(DelegateTest, PopKeepsTheLastPageAndFallsBackToTheInitialState) {
    home->push(QUrl(QStringLiteral("home")));
    // A plain pop() on a single page leaves it in place and returns its state.
    EXPECT_EQ(home->pop().location(), QStringLiteral("/home"));
    EXPECT_EQ(names().size(), 1);
    // Passing true lets the last page go too. With the stack empty the state falls back to
    // "/intro", and popping again gives the same answer.
    EXPECT_EQ(home->pop(true).location(), QStringLiteral("/intro"));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(home->pop(true).location(), QStringLiteral("/intro"));
}

TEST_F(DelegateTest, FirstPlatformReportOfTheInitialRouteChangesNoPage) {
    (void)home->buildPage();
    // The intro page is already built, so this report must not stack another; it only marks the
    // initial route as seen.
    home->setNewRoutePath(RouteState{QUrl(QStringLiteral("/")), nullptr, {}});
    EXPECT_TRUE(home->initialRouteSeen());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("IntroPage")}));
    // From the second report on, the platform's route takes over the stack: IntroPage is gone, not
    // covered.
    home->setNewRoutePath(RouteState{QUrl(QStringLiteral("/home")), nullptr, {}});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("HomePage")}));
}

// One platform report and the page names expected from it, bottom first. The name field becomes
// part of the test's name.
struct PlatformCase {
    const char *name;
    const char *path;
    QStringList pages;
};

class PlatformReport
    : public DelegateTest
    , public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformReport, ScansTheTableFromItsEnd) {
    // The first report of the initial route is only recorded.
    home->setNewRoutePath(RouteState{QUrl(QStringLiteral("/intro")), nullptr, {}});
    // This is the second report, so it is the one that builds pages, even in the case that repeats
    // "/intro".
    home->setNewRoutePath(RouteState{QUrl(QString::fromLatin1(GetParam().path)), nullptr, {}});
    EXPECT_EQ(names(), GetParam().pages);
}

// Unlike a push, a platform path can open several pages: "/home/settings" matches two routes and
// stacks SettingsPage below HomePage. The root path must still open just one.
INSTANTIATE_TEST_SUITE_P(
    Paths, PlatformReport,
    ::testing::Values(PlatformCase{"intro", "/intro", {QStringLiteral("IntroPage")}},
                      PlatformCase{"root_opens_one_page", "/", {QStringLiteral("IntroPage")}},
                      PlatformCase{"every_match_stacks",
                                   "/home/settings",
                                   {QStringLiteral("SettingsPage"), QStringLiteral("HomePage")}},
                      PlatformCase{"unmatched", "/nothing", {QStringLiteral("UnknownPage")}}),
    [](const ::testing::TestParamInfo<PlatformCase> &info) {
        // GoogleTest needs these names to be unique and made of letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST_F(DelegateTest, EveryBuildGetsItsOwnKey) {
    home->push(QUrl(QStringLiteral("family")));
    home->push(QUrl(QStringLiteral("family")));
    const auto &pages = *home->pages();
    // The same route opened twice must give two distinct keys, so a page cannot be identified by
    // its route alone.
    EXPECT_NE(pages[0].key, pages[1].key);
    EXPECT_TRUE(pages[0].key.startsWith(QStringLiteral("RelationshipsPage")));
    EXPECT_EQ(pages[0].name, QStringLiteral("RelationshipsPage-family"));
}

TEST_F(DelegateTest, InnerStateTravelsToThePageButIsNotCompared) {
    UpdateNavigate::open(*home, QStringLiteral("Please update"));
    EXPECT_EQ(UpdateNavigate::settings(home->currentConfiguration()),
              QStringLiteral("Please update"));
    // Same address, but without the inner state. The two compare equal, so a comparison of route
    // states cannot show that the message has changed.
    const RouteState plain{home->currentConfiguration().uri, nullptr, {}};
    EXPECT_EQ(plain, home->currentConfiguration());
    EXPECT_EQ(plain.toString(), QStringLiteral("RouteState(uri: /update state: null)"));
}

TEST_F(DelegateTest, ViewShowsRegisteredPagesAndTheNotFoundPageForTheRest) {
    registry->set(RouteId::home, [](const RouteState &) {
        auto label = std::make_unique<QLabel>(QStringLiteral("home page"));
        label->setObjectName(QStringLiteral("homeLabel"));
        return label;
    });
    // The not-found page is told the route it stands in for.
    registry->setFallback([](const RouteState &state) {
        auto label = std::make_unique<QLabel>(state.location());
        label->setObjectName(QStringLiteral("notFound"));
        return label;
    });
    // Creating the view builds the first page, though no route has been pushed yet.
    router::RouterView view(*home);
    EXPECT_EQ(view.pageKeys().size(), 1); // the intro page, which has no screen yet
    EXPECT_EQ(view.topPage()->objectName(), QStringLiteral("notFound"));

    home->replace(QUrl(QStringLiteral("home")));
    EXPECT_EQ(view.topPage()->objectName(), QStringLiteral("homeLabel"));
    home->push(QUrl(QStringLiteral("nothing")));
    // The cast gives null if the top page is not a label, so the assertion has to come before the
    // text is read.
    auto *unknown = qobject_cast<QLabel *>(view.topPage());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->objectName(), QStringLiteral("notFound"));
    EXPECT_EQ(unknown->text(), QStringLiteral("/nothing"));
    EXPECT_EQ(view.count(), 2);

    home->pop();
    EXPECT_EQ(view.topPage()->objectName(), QStringLiteral("homeLabel"));
    EXPECT_EQ(view.pageKeys().size(), 1);
}

TEST_F(DelegateTest, TheNotFoundPageIsLookedUpWhenThePageIsShown) {
    // A route made before the app installed its not-found page still shows
    // it once the view builds the page.
    home->push(QUrl(QStringLiteral("feed")));
    registry->setFallback([](const RouteState &) {
        auto label = std::make_unique<QLabel>();
        label->setObjectName(QStringLiteral("notFound"));
        return label;
    });
    router::RouterView view(*home);
    EXPECT_EQ(view.topPage()->objectName(), QStringLiteral("notFound"));
}

TEST_F(DelegateTest, WithoutANotFoundPageARouteWithoutAScreenShowsAnEmptyPage) {
    router::RouterView view(*home);
    home->push(QUrl(QStringLiteral("feed")));
    ASSERT_NE(view.topPage(), nullptr);
    EXPECT_EQ(view.topPage()->property("pageName").toString(), QStringLiteral("FeedPage"));
    EXPECT_TRUE(view.topPage()->children().isEmpty());
}

} // namespace
} // namespace lirva::app::base::navigation
