// Every entry of the frame's menu must land on its own route's page: a
// location that no route matches would show the not-found page, and a page
// whose name maps to another entry would mark the wrong destination. The
// pages of shared listening all mark the share-links destination.
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/scaffold/navigation_menu.h"

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

struct MenuRouteCase {
    const char *key;
    const char *pageName;
    // The entry the page marks, when not its own.
    const char *marks = nullptr;
};

TEST(MenuRoutesTest, EveryEntryOpensThePageOfItsRouteAndMarksItself) {
    const MenuRouteCase cases[] = {
        {"/recommendation", "RecommendationPage"},
        {"/current", "CurrentPlayPage"},
        {"/shareLinks", "ShareLinksPage"},
        {"/feed", "FeedPage"},
        {"/notifications", "NotificationsPage"},
        {"love", "RatingPage"},
        {"/library", "LibraryPlaylistPage"},
        {"/spotify", "SpotifyPage"},
        {"/apple-music", "AppleMusicLinkPage"},
        {"/top_playlist", "TopPlaylistPage"},
        {"/search", "SearchPage"},
        {"/allPlaylist", "AllPlaylistPage"},
        {"/recent", "RecentPage"},
        {"disliked", "RatingPage"},
        {"/devices", "OwnerDevicesPage", "/shareLinks"},
        {"/settings", "SettingsPage"},
        {"/family", "RelationshipsPage-family", "/shareLinks"},
        {"/friends", "RelationshipsPage-friends", "/shareLinks"},
        {"/relationship-requests", "RelationshipsPage-requests", "/shareLinks"},
        {"/home", "HomePage"},
        {"hits", "PlaylistDetailPage"},
    };
    auto pages = std::make_shared<base::navigation::PageRegistry>();
    const auto home = base::navigation::NavlvRouterDelegate::home(pages);
    MenuEnvironment env;
    env.dev = true;
    env.push = [&home](const QUrl &uri) { home->push(uri); };
    const MenuTable table = NavigationMenu::menus(env);
    ASSERT_EQ(table.size(), std::size(cases));
    for (const MenuRouteCase &c : cases) {
        home->replace(QUrl(QStringLiteral("home")));
        const MenuModel *entry = NavigationMenu::find(table, QString::fromLatin1(c.key));
        ASSERT_NE(entry, nullptr) << c.key;
        entry->open();
        const std::vector<router::RoutePage> stack = home->buildPage();
        ASSERT_EQ(stack.size(), 2u) << c.key;
        const router::RoutePage &top = stack.back();
        EXPECT_EQ(top.name, QString::fromLatin1(c.pageName)) << c.key;
        if (top.name == QStringLiteral("PlaylistDetailPage")) {
            continue;
        }
        if (top.name == QStringLiteral("HomePage")) {
            // Home titles itself: no key, but its entry is marked.
            EXPECT_EQ(navigationRouteForPage(top.name), QString::fromLatin1(c.key));
            continue;
        }
        const int rating = top.name == QStringLiteral("RatingPage")
                               ? base::navigation::RatingNavigate::settings(top.state)
                               : 1;
        EXPECT_EQ(menuKeyForPage(top.name, rating), QString::fromLatin1(c.marks ? c.marks : c.key))
            << c.key;
    }
}

} // namespace
} // namespace lirva::app::components::scaffold
