/*
 * Checks the menu as plain data, without building a widget. Each test makes a table with menus()
 * from a MenuEnvironment, whose flags and callbacks decide the entries, titles and actions, and
 * then looks entries up in it or passes it through ordered() and groups(). Where an action is
 * opened, the callbacks write to a list of strings, so both the calls and their order can be
 * compared. The last tests cover the mapping from pages to keys and from keys to navigation
 * routes.
 */
#include "app/components/scaffold/navigation_menu.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace lirva::app::components::scaffold {
namespace {

QStringList navigationMenuTestRoutes(const std::vector<MenuModel> &items) {
    QStringList routes;
    for (const MenuModel &item : items) {
        routes << item.route;
    }
    return routes;
}

// The five keys of the table that the navigation leaves out are disliked, /devices, /family,
// /friends and /relationship-requests: 20 - 5 = 15.
TEST(NavigationMenuTest, ReleaseTableHasTwentyEntriesAndTheNavigationFifteenInItsOrder) {
    const MenuTable table = NavigationMenu::menus({});
    EXPECT_EQ(table.size(), 20u);
    const auto ordered = NavigationMenu::ordered(table);
    EXPECT_EQ(navigationMenuTestRoutes(ordered),
              (QStringList{"/home", "/spotify", "/shareLinks", "/recommendation", "/current",
                           "/recent", "love", "/library", "/apple-music", "/allPlaylist",
                           "/top_playlist", "/search", "/feed", "/notifications", "/settings"}));
    // Home on its own, the highlights, then the user's music, then the rest.
    EXPECT_EQ(ordered[0].title, QStringLiteral("Home"));
    EXPECT_EQ(ordered[1].title, QStringLiteral("Spotify"));
    EXPECT_EQ(ordered[2].title, QStringLiteral("Listen together"));
    EXPECT_EQ(ordered[3].title, QStringLiteral("For you"));
    EXPECT_EQ(ordered[11].title, QStringLiteral("Search"));
    EXPECT_EQ(ordered[12].title, QStringLiteral("New releases"));
    // The groups are start positions in the ordered list: home at 0, two highlights at 1 and 2,
    // nine music entries from 3 to 11, and the rest from 12 to 14. The end is one past the last
    // entry.
    const NavigationMenu::Groups groups = NavigationMenu::groups(ordered);
    EXPECT_EQ(groups.highlights, 1u);
    EXPECT_EQ(groups.music, 3u);
    EXPECT_EQ(groups.rest, 12u);
    EXPECT_EQ(groups.end, 15u);
}

TEST(NavigationMenuTest, HomeIsTheHouseOfTheIconSetAndGoesHomeThroughTheApp) {
    QStringList events;
    MenuEnvironment env;
    env.tapFeedback = [&events] { events << QStringLiteral("feedback"); };
    env.push = [&events](const QUrl &uri) { events << uri.toString(); };
    env.goHome = [&events] { events << QStringLiteral("go home"); };
    const MenuTable table = NavigationMenu::menus(env);
    const MenuModel *home = NavigationMenu::find(table, QStringLiteral("/home"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->icon, Glyph::home);
    // The accent is optional, so this comparison also fails when none is set.
    EXPECT_EQ(home->accent, QColor(0xFF, 0x4D, 0x8D));
    // With both callbacks set, goHome wins and push stays silent; the tap feedback comes first
    // either way.
    home->open();
    EXPECT_EQ(events, (QStringList{"feedback", "go home"}));
    // Without the app's way home, home is pushed like any destination.
    events.clear();
    env.goHome = nullptr;
    // The table here is a temporary that lives until the end of the statement, so the entry is
    // opened at once and its pointer is not kept.
    NavigationMenu::find(NavigationMenu::menus(env), QStringLiteral("/home"))->open();
    EXPECT_EQ(events, (QStringList{"feedback", "home"}));
}

TEST(NavigationMenuTest, DevTableAddsTheHitsEntryButNotToTheNavigation) {
    MenuEnvironment dev;
    dev.dev = true;
    // The dev flag appends one entry, 20 + 1 = 21, and ordered() drops it again, which keeps the
    // navigation at 15.
    const MenuTable table = NavigationMenu::menus(dev);
    ASSERT_EQ(table.size(), 21u);
    EXPECT_EQ(table.back().key, QStringLiteral("hits"));
    EXPECT_EQ(table.back().route, QStringLiteral("/playlist_detail"));
    EXPECT_FALSE(table.back().accent.has_value());
    EXPECT_EQ(NavigationMenu::ordered(table).size(), 15u);
}

TEST(NavigationMenuTest, AListWithoutRecommendationsShiftsTheGroups) {
    MenuTable table = NavigationMenu::menus({});
    // The table has its own order: its first entry is /recommendation, while home leads the
    // ordered list. Taking it out moves each entry behind it in the navigation up by one, so the
    // feed goes from 12 to 11.
    table.erase(table.begin());
    const auto ordered = NavigationMenu::ordered(table);
    ASSERT_EQ(ordered.size(), 14u);
    // Split 1 / 2 / 9 / rest by position: the feed now closes the music group.
    EXPECT_EQ(ordered[11].route, QStringLiteral("/feed"));
    // The boundary stays at 1 + 2 + 9 = 12 because the split counts entries and does not look at
    // routes; the rest now begins with /notifications.
    EXPECT_EQ(NavigationMenu::groups(ordered).rest, 12u);
}

TEST(NavigationMenuTest, TheGroupsStartAfterHomeOnlyWhenHomeLeads) {
    struct Case {
        const char *name;
        bool withHome;
        NavigationMenu::Groups expected;
    };
    // Expected values are the starts of highlights, music and rest, then the end. Without home
    // each of them is one lower, so the highlights begin at 0.
    const Case cases[] = {
        {"home first", true, {1, 3, 12, 15}},
        {"no home", false, {0, 2, 11, 14}},
    };
    for (const Case &c : cases) {
        auto ordered = NavigationMenu::ordered(NavigationMenu::menus({}));
        if (!c.withHome) {
            // ordered() puts home first, so this removes exactly that entry and leaves 14.
            ordered.erase(ordered.begin());
        }
        const NavigationMenu::Groups groups = NavigationMenu::groups(ordered);
        EXPECT_EQ(groups.highlights, c.expected.highlights) << c.name;
        EXPECT_EQ(groups.music, c.expected.music) << c.name;
        EXPECT_EQ(groups.rest, c.expected.rest) << c.name;
        EXPECT_EQ(groups.end, c.expected.end) << c.name;
        // Position 0 starts a group in both cases: home alone, or the first highlight when home is
        // gone.
        EXPECT_TRUE(groups.startsGroup(0)) << c.name;
        EXPECT_TRUE(groups.startsGroup(c.expected.music)) << c.name;
        // One past the start of the music is still inside that group of nine.
        EXPECT_FALSE(groups.startsGroup(c.expected.music + 1)) << c.name;
    }
}

TEST(NavigationMenuTest, ALaterEntryOfTheSameRouteReplacesTheEarlierOne) {
    MenuTable table = NavigationMenu::menus({});
    // Taken as a copy, because push_back may reallocate the table and would leave a reference into
    // it dangling.
    MenuModel replacement = table[3];
    replacement.title = QStringLiteral("Replaced");
    table.push_back(replacement);
    const auto ordered = NavigationMenu::ordered(table);
    const int index = NavigationMenu::indexOfRoute(ordered, QStringLiteral("/feed"));
    // A route that is not found gives -1, which the cast below would turn into a huge index, so
    // the test stops here.
    ASSERT_GE(index, 0);
    EXPECT_EQ(ordered[static_cast<std::size_t>(index)].title, QStringLiteral("Replaced"));
}

TEST(NavigationMenuTest, OpenActionsGiveTapFeedbackThenPushTheirLocation) {
    struct Case {
        const char *key;
        const char *location;
    };
    const Case cases[] = {
        {"love", "rating?rating=1"},      {"disliked", "rating?rating=-1"},
        {"/recent", "recent?tabIndex=0"}, {"/settings", "settings"},
        {"/current", "currentPlay"},
    };
    QStringList events;
    MenuEnvironment env;
    env.tapFeedback = [&events] { events << QStringLiteral("feedback"); };
    env.push = [&events](const QUrl &uri) { events << uri.toString(); };
    const MenuTable table = NavigationMenu::menus(env);
    for (const Case &c : cases) {
        // One table and one log serve all the cases, so the log is emptied before each.
        events.clear();
        const MenuModel *entry = NavigationMenu::find(table, QString::fromLatin1(c.key));
        ASSERT_NE(entry, nullptr) << c.key;
        entry->open();
        // Exactly one feedback and one push; stopping here also keeps events[1] within range.
        ASSERT_EQ(events.size(), 2) << c.key;
        EXPECT_EQ(events[0], QStringLiteral("feedback"));
        // Path and query are compared apart: "rating?rating=-1" gives the path "rating" and the
        // query "rating=-1".
        EXPECT_EQ(QUrl(events[1]).path(), QUrl(QString::fromLatin1(c.location)).path()) << c.key;
        EXPECT_EQ(QUrl(events[1]).query(), QUrl(QString::fromLatin1(c.location)).query()) << c.key;
    }
}

TEST(NavigationMenuTest, SharedListeningTitlesFollowTheRussianLocale) {
    MenuEnvironment russian;
    // The flag alone switches these titles; no locale is loaded here.
    russian.russian = true;
    const MenuTable table = NavigationMenu::menus(russian);
    EXPECT_EQ(NavigationMenu::find(table, QStringLiteral("/family"))->title,
              QString::fromUtf8("Семья"));
    EXPECT_EQ(NavigationMenu::find(NavigationMenu::menus({}), QStringLiteral("/devices"))->title,
              QStringLiteral("My devices"));
}

TEST(NavigationMenuTest, PagesMapToTheirEntriesAndBothRatingPagesMarkTheLikedSongs) {
    EXPECT_EQ(menuKeyForPage(QStringLiteral("RatingPage"), 1), QStringLiteral("love"));
    EXPECT_EQ(menuKeyForPage(QStringLiteral("RatingPage"), -1), QStringLiteral("disliked"));
    // The navigation has no disliked entry, so that key, like its page below, leads to the route
    // of the liked songs.
    EXPECT_EQ(navigationRouteForKey(QStringLiteral("disliked")), QStringLiteral("love"));
    EXPECT_EQ(menuKeyForPage(QStringLiteral("CurrentPlayPage")), QStringLiteral("/current"));
    // Home titles itself; the navigation still marks its entry.
    EXPECT_EQ(menuKeyForPage(QStringLiteral("HomePage")), std::nullopt);
    EXPECT_EQ(navigationRouteForPage(QStringLiteral("HomePage")), QStringLiteral("/home"));
    EXPECT_EQ(navigationRouteForPage(QStringLiteral("RatingPage"), -1), QStringLiteral("love"));
    EXPECT_EQ(navigationRouteForPage(QStringLiteral("AlbumPage")), std::nullopt);
    // A page without an entry has no route, and no route gives -1, the index that marks nothing.
    EXPECT_EQ(NavigationMenu::indexOfRoute(NavigationMenu::ordered(NavigationMenu::menus({})),
                                           std::nullopt),
              -1);
}

TEST(NavigationMenuTest, EveryEntryWithoutAnAccentIsTheDevOneAndKeysEqualRoutesButTheRatings) {
    MenuEnvironment dev;
    dev.dev = true;
    for (const MenuModel &item : NavigationMenu::menus(dev)) {
        // The two ratings have keys that are not paths, and hits has neither a matching route nor
        // an accent.
        if (item.key == QStringLiteral("love") || item.key == QStringLiteral("disliked") ||
            item.key == QStringLiteral("hits")) {
            continue;
        }
        EXPECT_EQ(item.key, item.route);
        EXPECT_TRUE(item.accent.has_value()) << item.key.toStdString();
    }
    // Kept in a variable because the pointer found in it is used over several statements.
    const std::vector<MenuModel> menus = NavigationMenu::menus({});
    const MenuModel *spotify = NavigationMenu::find(menus, QStringLiteral("/spotify"));
    ASSERT_NE(spotify, nullptr);
    EXPECT_EQ(spotify->accent, QColor(0x2E, 0xBD, 0x59));
}

} // namespace
} // namespace lirva::app::components::scaffold
