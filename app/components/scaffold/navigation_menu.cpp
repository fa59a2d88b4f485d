/*
 * Defines the destinations of the navigation and answers which of them belongs to a page. menus()
 * builds the whole table with ready-to-run open actions, ordered() picks and sorts the ones to
 * list, and groups() cuts that list into the sections the drawer lays out. The free functions go
 * the other way, from a page name to a menu key and on to the route to mark as selected. Plain
 * strings tie these steps together, so a key or route changed in one place must be changed in the
 * table, the order list and the page map alike.
 */
#include "app/components/scaffold/navigation_menu.h"

#include "app/base/navigation/navigates.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/navigation_accents.h"
#include "utils/color_extensions.h"

#include <QtCore/QHash>

namespace lirva::app::components::scaffold {

namespace {

using components::Glyph;
namespace nav = base::navigation;

// The open action: tap feedback first, then the destination's location.
std::function<void()> navigationMenuOpen(const MenuEnvironment &environment, QUrl uri) {
    // The callbacks and the location are captured by value, so the action can outlive the
    // environment it was made from. Either callback may be empty and is then skipped.
    return [push = environment.push, feedback = environment.tapFeedback, uri]() {
        if (feedback) {
            feedback();
        }
        if (push) {
            push(uri);
        }
    };
}

// The shared-listening screens carry their titles in English and Russian.
QString navigationMenuInline(bool russian, const char *english, const char *russianText) {
    // The texts are decoded as UTF-8 because the Russian ones have no Latin-1 form.
    return russian ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

// Home closes what was opened since, where the app can; else it is pushed.
std::function<void()> navigationMenuHome(const MenuEnvironment &environment) {
    // Decided when the menu is built, not when home is tapped: an environment that gains goHome
    // later needs a new table.
    if (!environment.goHome) {
        return navigationMenuOpen(environment, nav::HomeNavigate::getUri());
    }
    return [goHome = environment.goHome, feedback = environment.tapFeedback]() {
        if (feedback) {
            feedback();
        }
        goHome();
    };
}

} // namespace

// Titles and actions are settled during this call, so after a change of language or environment
// the table has to be built again. Its order carries no meaning for the listed menu, which
// ordered() arranges.
MenuTable NavigationMenu::menus(const MenuEnvironment &env) {
    const l10n::CustomLocalization texts;
    // The route is the same as the key unless one is passed separately. The environment is held by
    // reference just for this call, as navigationMenuOpen() copies what it needs.
    const auto entry = [&env](QString title, Glyph icon, std::optional<Glyph> selected,
                              const QString &key, std::optional<QColor> accent, QUrl uri,
                              std::optional<QString> route = std::nullopt) {
        return MenuModel{std::move(title),
                         icon,
                         selected,
                         route.value_or(key),
                         key,
                         std::move(accent),
                         navigationMenuOpen(env, std::move(uri))};
    };
    constexpr ui::theme::kit::NavigationAccents accents = ui::theme::kit::navigationAccents;
    // Liked and disliked tracks open the same rating page with 1 or -1, so their keys have to tell
    // them apart. Several entries, such as devices, family and friends, have no place in
    // ordered(); find() still reaches them by key.
    MenuTable table = {
        entry(texts.navRecommendations(), Glyph::brandMark, std::nullopt,
              QStringLiteral("/recommendation"), accents.recommendation,
              nav::RecommendationNavigate::getUri()),
        entry(texts.currentTitle(), Glyph::playCircle, Glyph::playCircleFill,
              QStringLiteral("/current"), accents.currentPlay, nav::CurrentPlayNavigate::getUri()),
        entry(texts.shareScreenTitle(), Glyph::cellTower, Glyph::cellTower,
              QStringLiteral("/shareLinks"), accents.shareLinks, nav::ShareLinksNavigate::getUri()),
        entry(texts.feed(), Glyph::newspaper, Glyph::newspaperFill, QStringLiteral("/feed"),
              accents.feed, nav::FeedNavigate::getUri()),
        entry(texts.notification_page_title(), Glyph::notifications, Glyph::notificationsFill,
              QStringLiteral("/notifications"), accents.notifications,
              nav::NotificationsNavigate::getUri()),
        entry(texts.navLove(), Glyph::favorite, Glyph::favorite, QStringLiteral("love"),
              accents.love, nav::RatingNavigate::getUri(1)),
        entry(texts.library_title(), Glyph::libraryMusic, Glyph::libraryMusicFill,
              QStringLiteral("/library"), accents.library, nav::LibraryNavigate::getUri()),
        // The accent of the import comes as text, like the colours of the
        // service it imports from.
        entry(QStringLiteral("Spotify"), Glyph::playlistImport, std::nullopt,
              QStringLiteral("/spotify"),
              utils::MapStringToColor::toRColor(QString::fromLatin1(accents.spotifyText)),
              nav::SpotifyNavigate::getUri()),
        entry(texts.appleMusicLinkTitle(), Glyph::musicNotes, Glyph::musicNotes,
              QStringLiteral("/apple-music"), accents.appleMusicLink,
              nav::AppleMusicLinkNavigate::getUri()),
        entry(texts.navTopPlaylists(), Glyph::barChart, Glyph::barChartFill,
              QStringLiteral("/top_playlist"), accents.topPlaylists,
              nav::TopPlaylistNavigate::getUri()),
        entry(texts.search(), Glyph::search, Glyph::search, QStringLiteral("/search"),
              accents.search, nav::SearchNavigate::getUri()),
        entry(texts.navAllPlaylists(), Glyph::queueMusic, Glyph::queueMusic,
              QStringLiteral("/allPlaylist"), accents.allPlaylists,
              nav::AllPlaylistNavigate::getUri()),
        entry(texts.navRecent(), Glyph::schedule, Glyph::scheduleFill, QStringLiteral("/recent"),
              accents.recent, nav::RecentNavigate::getUri(0)),
        entry(texts.navDisLiked(), Glyph::thumbDownFill, Glyph::thumbDownFill,
              QStringLiteral("disliked"), accents.disliked, nav::RatingNavigate::getUri(-1)),
        entry(navigationMenuInline(env.russian, "My devices", "Мои устройства"), Glyph::desktop,
              Glyph::desktopFill, QStringLiteral("/devices"), accents.devices,
              nav::OwnerDevicesNavigate::getUri()),
        entry(texts.navSettings(), Glyph::settings, Glyph::settingsFill,
              QStringLiteral("/settings"), accents.settings, nav::SettingsNavigate::getUri()),
        entry(navigationMenuInline(env.russian, "Family", "Семья"), Glyph::group, Glyph::groupFill,
              QStringLiteral("/family"), accents.family, nav::FamilyNavigate::getUri()),
        entry(navigationMenuInline(env.russian, "Friends", "Друзья"), Glyph::friends,
              Glyph::friendsFill, QStringLiteral("/friends"), accents.friends,
              nav::FriendsNavigate::getUri()),
        entry(navigationMenuInline(env.russian, "Invitations", "Приглашения"), Glyph::personAdd,
              Glyph::personAddFill, QStringLiteral("/relationship-requests"),
              accents.relationshipRequests, nav::RelationshipRequestsNavigate::getUri()),
        // The way back to the start from anywhere.
        MenuModel{texts.main_page(), Glyph::home, Glyph::home, homeRoute(), homeRoute(),
                  accents.home, navigationMenuHome(env)},
    };
    // Added for development alone. Its key "hits" differs from its route, so it is found under one
    // and matched under the other. It has no accent, and its navigation entry falls back to the
    // brand colour.
    if (env.dev) {
        table.push_back(entry(QStringLiteral("hits"), Glyph::star, Glyph::starFill,
                              QStringLiteral("hits"), std::nullopt,
                              nav::PlaylistDetailNavigate::getUri({}),
                              QStringLiteral("/playlist_detail")));
    }
    return table;
}

// The result depends on the fixed list and not on the order of the input. Routes missing from the
// input are skipped, and items whose route is not in the list are dropped, such as "disliked" or
// "/devices".
std::vector<MenuModel> NavigationMenu::ordered(const std::vector<MenuModel> &items) {
    // These are matched against routes, not keys. A new destination stays out of the listed
    // navigation until its route is added here, and its position decides which group it falls
    // into.
    static const char *const order[] = {
        "/home",         "/spotify", "/shareLinks", "/recommendation", "/current",
        "/recent",       "love",     "/library",    "/apple-music",    "/allPlaylist",
        "/top_playlist", "/search",  "/feed",       "/notifications",  "/settings",
    };
    // Holds pointers into items, which stays unchanged during the call; the result receives
    // copies. Where two items share a route, the later one replaces the earlier.
    QHash<QString, const MenuModel *> byRoute;
    for (const MenuModel &item : items) {
        byRoute.insert(item.route, &item);
    }
    std::vector<MenuModel> result;
    for (const char *route : order) {
        if (const MenuModel *item = byRoute.value(QString::fromLatin1(route))) {
            result.push_back(*item);
        }
    }
    return result;
}

// Returns boundaries, not sizes: each value is where a group starts and the one before it ends. If
// kHighlights were 4 and kMusic 5, 15 items led by home would give 1, 5, 10 and 15; without home
// in front, 0, 4, 9 and 15.
NavigationMenu::Groups NavigationMenu::groups(const std::vector<MenuModel> &items) {
    const std::size_t count = items.size();
    const std::size_t highlights = !items.empty() && items.front().route == homeRoute() ? 1 : 0;
    // Capped at the item count, so a short list leaves the later groups empty instead of running
    // past the end: three items led by home, with the same sizes, give 1, 3, 3 and 3.
    const std::size_t music = std::min<std::size_t>(count, highlights + kHighlights);
    const std::size_t rest = std::min<std::size_t>(count, music + kMusic);
    return Groups{highlights, music, rest, count};
}

// The pointer refers into the table passed in, so it is valid only while that table lives and is
// not changed. An unknown key gives null.
const MenuModel *NavigationMenu::find(const MenuTable &table, const QString &key) {
    for (const MenuModel &item : table) {
        if (item.key == key) {
            return &item;
        }
    }
    return nullptr;
}

// Gives the first match, or -1 both for an absent route and for one not in the list. Callers must
// test for -1 before using the result as an index.
int NavigationMenu::indexOfRoute(const std::vector<MenuModel> &items,
                                 const std::optional<QString> &route) {
    if (!route) {
        return -1;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].route == *route) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Page names must match exactly, including a suffix such as "-family". An unknown page gives no
// key, and so does the home page, which navigationRouteForPage() handles before it asks here.
std::optional<QString> menuKeyForPage(const QString &pageName, int rating) {
    // Built on the first call and then shared by later ones.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("RecommendationPage"), QStringLiteral("/recommendation")},
        {QStringLiteral("CurrentPlayPage"), QStringLiteral("/current")},
        {QStringLiteral("ShareLinksPage"), QStringLiteral("/shareLinks")},
        {QStringLiteral("FeedPage"), QStringLiteral("/feed")},
        {QStringLiteral("NotificationsPage"), QStringLiteral("/notifications")},
        {QStringLiteral("LibraryPlaylistPage"), QStringLiteral("/library")},
        {QStringLiteral("SpotifyPage"), QStringLiteral("/spotify")},
        {QStringLiteral("AppleMusicLinkPage"), QStringLiteral("/apple-music")},
        {QStringLiteral("TopPlaylistPage"), QStringLiteral("/top_playlist")},
        {QStringLiteral("SearchPage"), QStringLiteral("/search")},
        {QStringLiteral("AllPlaylistPage"), QStringLiteral("/allPlaylist")},
        {QStringLiteral("RecentPage"), QStringLiteral("/recent")},
        {QStringLiteral("SettingsPage"), QStringLiteral("/settings")},
        // Every page of shared listening is titled and marked as the
        // share-links destination; its section bar tells them apart.
        {QStringLiteral("OwnerDevicesPage"), QStringLiteral("/shareLinks")},
        {QStringLiteral("RelationshipsPage-family"), QStringLiteral("/shareLinks")},
        {QStringLiteral("RelationshipsPage-friends"), QStringLiteral("/shareLinks")},
        {QStringLiteral("RelationshipsPage-requests"), QStringLiteral("/shareLinks")},
        {QStringLiteral("RelationshipInvitePage"), QStringLiteral("/shareLinks")},
    };
    // One page serves two menu keys, so the rating decides before the map is consulted: -1 gives
    // "disliked", while 0 and above give "love". For other pages the rating is ignored.
    if (pageName == QStringLiteral("RatingPage")) {
        return rating < 0 ? QStringLiteral("disliked") : QStringLiteral("love");
    }
    const auto found = keys.constFind(pageName);
    return found != keys.constEnd() ? std::optional<QString>(*found) : std::nullopt;
}

// The listed navigation has no "disliked" item, so that key marks "love" instead. Other keys pass
// through as routes, which works for entries whose route equals their key; an absent key stays
// absent.
std::optional<QString> navigationRouteForKey(const std::optional<QString> &key) {
    if (key && *key == QStringLiteral("disliked")) {
        return QStringLiteral("love");
    }
    return key;
}

// Joins the two steps: "RatingPage" with -1 becomes the key "disliked" and then the route "love",
// and "RecentPage" becomes "/recent". The result can go straight to indexOfRoute(), which turns an
// absent route into -1.
std::optional<QString> navigationRouteForPage(const QString &pageName, int rating) {
    if (pageName == QStringLiteral("HomePage")) {
        return NavigationMenu::homeRoute();
    }
    return navigationRouteForKey(menuKeyForPage(pageName, rating));
}

} // namespace lirva::app::components::scaffold
