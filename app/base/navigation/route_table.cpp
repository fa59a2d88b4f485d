/*
 * Turns one constant table of routes into the configuration the router runs on. makeRoute()
 * expands a row into four callbacks: one builds a state from a URI, one matches a state, one reads
 * its query and one describes its page. NavlvRouterDelegate::home() does this for each row and
 * wraps the state builder in absolute(), so the default "home" comes out as "/home". The page
 * callbacks share ownership of the PageRegistry and consult it late: for a route's own builder
 * when the page is described, for the fallback when its widget is built.
 */
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/route_id.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

namespace lirva::app::base::navigation {

namespace {

using router::RouteConfig;
using router::RoutePage;
using router::RouteState;

// Rows must stand in RouteId order, because routeInfo() uses the enum value as the index: album
// has value 5 and so must be the sixth row. A new route needs its enumerator, its row and a higher
// kRouteCount together; with one row too few, the last element would be zero-filled and its path
// null.
constexpr std::array<RouteInfo, kRouteCount> kRoutes{{
    {RouteId::home, "home", "HomePage", "HomePage", false},
    {RouteId::intro, "intro", "IntroPage", "IntroPage", true},
    {RouteId::login, "login", "LoginPage", "LoginPage", true},
    {RouteId::playlistAuthor, "playlist", "PlaylistAuthor", "PlaylistAuthor", false},
    {RouteId::playlistDetail, "playlist", "PlaylistDetailPage", "PlaylistDetailPage", false},
    {RouteId::album, "album", "AlbumPage", "AlbumPage", false},
    {RouteId::allPlaylist, "allPlaylist", "AllPlaylistPage", "AllPlaylistPage", false},
    {RouteId::appleMusicLink, "apple-music", "AppleMusicLinkPage", "AppleMusicLinkPage", false},
    {RouteId::artist, "artist", "ArtistPage", "ArtistPage", false},
    {RouteId::currentPlay, "currentPlay", "CurrentPlayPage", "CurrentPlayPage", false},
    {RouteId::developing, "developing", "DevelopingPage", "DevelopingPage", false},
    {RouteId::feed, "feed", "FeedPage", "FeedPage", false},
    {RouteId::library, "library", "LibraryPlaylistPage", "LibraryPlaylistPage", false},
    {RouteId::notifications, "notifications", "NotificationsPage", "NotificationsPage", false},
    {RouteId::ownerDevices, "devices", "OwnerDevicesPage", "OwnerDevicesPage", false},
    {RouteId::family, "family", "RelationshipsPage-family", "RelationshipsPage", false},
    {RouteId::friends, "friends", "RelationshipsPage-friends", "RelationshipsPage", false},
    {RouteId::relationshipRequests, "relationship-requests", "RelationshipsPage-requests",
     "RelationshipsPage", false},
    {RouteId::relationshipInvite, "invite", "RelationshipInvitePage", "RelationshipInvitePage",
     false},
    {RouteId::recent, "recent", "RecentPage", "RecentPage", false},
    {RouteId::recommendation, "recommendation", "RecommendationPage", "RecommendationPage", false},
    {RouteId::search, "search", "SearchPage", "SearchPage", false},
    {RouteId::shareLinks, "shareLinks", "ShareLinksPage", "ShareLinksPage", false},
    {RouteId::topPlaylist, "topPlaylist", "TopPlaylistPage", "TopPlaylistPage", false},
    {RouteId::settings, "settings", "SettingsPage", "SettingsPage", false},
    {RouteId::update, "update", "UpdatePage", "UpdatePage", false},
    {RouteId::rating, "rating", "RatingPage", "RatingPage", false},
    {RouteId::spotify, "spotify", "SpotifyPage", "SpotifyPage", false},
    {RouteId::error, "error", "ErrorPage", "ErrorPage", false},
    {RouteId::unknown, "unknown", "UnknownPage", "UnknownPage", false},
}};

std::function<bool(const RouteState &)> matcherOf(RouteId id) {
    const QString word = QString::fromLatin1(routeInfo(id).path);
    switch (id) {
    // The bare root path "/" also means intro, although it does not contain the route's word.
    case RouteId::intro:
        return [word](const RouteState &state) {
            return (state.uri && state.uri->path() == QStringLiteral("/")) ||
                   state.segments().contains(word);
        };
    // Shares the word "playlist" with the detail route, so position decides: "playlist/a/b/author"
    // matches, "playlist/a/author" does not. The size test must come first, as it guards the
    // access to segments[3].
    case RouteId::playlistAuthor:
        return [](const RouteState &state) {
            const QStringList segments = state.segments();
            return segments.size() >= 4 && segments[0] == QStringLiteral("playlist") &&
                   segments[3] == QStringLiteral("author");
        };
    // Any "author" segment rules the detail route out, so this matcher and the author one never
    // both accept a state.
    case RouteId::playlistDetail:
        return [](const RouteState &state) {
            const QStringList segments = state.segments();
            return segments.contains(QStringLiteral("playlist")) &&
                   !segments.contains(QStringLiteral("author"));
        };
    // Only the leading segment counts here, so "invite" further along a path does not open the
    // invitation page.
    case RouteId::relationshipInvite:
        return [](const RouteState &state) {
            const QStringList segments = state.segments();
            return !segments.isEmpty() && segments[0] == QStringLiteral("invite");
        };
    // The word must equal a whole segment but may stand anywhere, so a state with the segments
    // "album" and "search" satisfies both of those matchers.
    default:
        return [word](const RouteState &state) { return state.segments().contains(word); };
    }
}

std::function<RouteState(const std::optional<QUrl> &)> stateBuilderOf(RouteId id) {
    // The playlist-author route has no default URI.
    const std::optional<QUrl> fallback =
        id == RouteId::playlistAuthor
            ? std::nullopt
            : std::optional<QUrl>(QUrl(QString::fromLatin1(routeInfo(id).path)));
    // The default applies only when no URI is given at all; a QUrl that is present but empty is
    // kept as it is. For the playlist-author route both can be missing, which leaves the state
    // without a URI.
    return [fallback](const std::optional<QUrl> &uri) {
        return RouteState{uri ? uri : fallback, nullptr, {}};
    };
}

// The random part gives two visits to the same route different page keys.
QString newKey(const RouteInfo &info) {
    return QString::fromLatin1(info.keyPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// There is no range check: `id` must be one of the enumerators.
const RouteInfo &routeInfo(RouteId id) {
    return kRoutes[static_cast<std::size_t>(id)];
}

const std::array<RouteInfo, kRouteCount> &allRoutes() {
    return kRoutes;
}

RouteConfig makeRoute(RouteId id, std::shared_ptr<const PageRegistry> pages) {
    RouteConfig route;
    route.stateBuilder = stateBuilderOf(id);
    route.matcher = matcherOf(id);
    // No URI gives nothing, while a URI without a query gives an empty QUrlQuery; callers can tell
    // the two apart.
    route.settings = [](const RouteState &state) -> std::optional<QUrlQuery> {
        if (!state.uri) {
            return std::nullopt;
        }
        return QUrlQuery(*state.uri);
    };
    route.pageBuilder = [id, pages](const RouteState &state) {
        const RouteInfo &info = routeInfo(id);
        RoutePage page{newKey(info), QString::fromLatin1(info.pageName), info.plain, state, {}};
        // The builder is copied out of the registry here, so a later set() for this route affects
        // only pages described after it. A null registry acts like one without any pages.
        PageRegistry::Builder builder = pages ? pages->builderFor(id) : PageRegistry::Builder();
        if (builder) {
            page.build = [builder, state]() { return builder(state); };
            return page;
        }
        // Looked up when the page is shown: the app installs its not-found
        // page once its frame exists, which may be after the route was made.
        page.build = [pages, state]() -> std::unique_ptr<QWidget> {
            const PageRegistry::Builder fallback =
                pages ? pages->fallback() : PageRegistry::Builder();
            if (fallback) {
                return fallback(state);
            }
            return std::make_unique<QWidget>();
        };
        return page;
    };
    return route;
}

// Leaves states without a URI or with a rooted path alone. An empty path becomes "/", which is
// what the intro matcher looks for.
router::RouteState NavlvRouterDelegate::absolute(router::RouteState state) {
    if (!state.uri || state.uri->path().startsWith(QLatin1Char('/'))) {
        return state;
    }
    QUrl uri = *state.uri;
    const QString path = uri.path(QUrl::FullyEncoded);
    // The path is taken and set in encoded form, so an escape such as "%2F" survives. The default
    // mode of setPath() would read the percent sign as a literal character and encode it again.
    uri.setPath(QLatin1Char('/') + path, QUrl::StrictMode);
    state.uri = uri;
    return state;
}

NavlvRouterDelegate::NavlvRouterDelegate(std::vector<router::RouteConfig> routes,
                                         router::RouteConfig initialRoute,
                                         router::RouteConfig unknownRoute)
    : BaseRouterDelegate(std::move(routes), std::move(initialRoute), std::move(unknownRoute)) {}

std::shared_ptr<NavlvRouterDelegate>
NavlvRouterDelegate::home(std::shared_ptr<const PageRegistry> pages) {
    const auto wrap = [](const RouteConfig &route) {
        // The original state builder is copied into the new one, so the wrapped route does not
        // refer back to the temporary it was made from.
        const auto builder = route.stateBuilder;
        return route.copyWith(
            [builder](const std::optional<QUrl> &uri) { return absolute(builder(uri)); });
    };
    std::vector<RouteConfig> routes;
    routes.reserve(kRouteCount);
    for (const RouteInfo &info : kRoutes) {
        routes.push_back(wrap(makeRoute(info.id, pages)));
    }
    // The initial and unknown routes are built afresh, in addition to the intro and unknown
    // entries already in the list.
    return std::make_shared<NavlvRouterDelegate>(routes, wrap(makeRoute(RouteId::intro, pages)),
                                                 wrap(makeRoute(RouteId::unknown, pages)));
}

} // namespace lirva::app::base::navigation
