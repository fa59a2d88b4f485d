#pragma once

#include <QtCore/QString>

#include <array>

namespace lirva::app::base::navigation {

// The routes of the table, in table order.
enum class RouteId {
    home,
    intro,
    login,
    playlistAuthor,
    playlistDetail,
    album,
    allPlaylist,
    appleMusicLink,
    artist,
    currentPlay,
    developing,
    feed,
    library,
    notifications,
    ownerDevices,
    family,
    friends,
    relationshipRequests,
    relationshipInvite,
    recent,
    recommendation,
    search,
    shareLinks,
    topPlaylist,
    settings,
    update,
    rating,
    spotify,
    error,
    unknown,
};

inline constexpr int kRouteCount = 30;

// What the table says of one route.
struct RouteInfo {
    RouteId id;
    // The path word of its default URI and `getUri`.
    const char *path;
    // The page's name.
    const char *pageName;
    // The start of each page key (before the random UUID).
    const char *keyPrefix;
    // Intro and login are plain pages; the others navigation-bar pages.
    bool plain;
};

[[nodiscard]] const RouteInfo &routeInfo(RouteId id);
[[nodiscard]] const std::array<RouteInfo, kRouteCount> &allRoutes();

} // namespace lirva::app::base::navigation
