#pragma once

#include "app/base/navigation/route_id.h"
#include "router/base_router_delegate.h"
#include "router/route_state.h"

#include <QtCore/QUrl>

#include <exception>
#include <optional>

namespace lirva::app::apple {
class Album;
class Playlist;
} // namespace lirva::app::apple

namespace lirva::app::base::navigation {

// Every open first asks for the tap's haptic feedback (the home delegate's
// `NavigateFeedback`; nothing on other delegates).
void tapFeedback(router::BaseRouterDelegate &home);

// The step of a Back control: the page below the top one when there is one;
// a page that stands alone (opened from a link) gives way to home.
void goBack(router::BaseRouterDelegate &home);
// Home, with every page opened since closed.
void goHome(router::BaseRouterDelegate &home);

// Each route's Navigate: its URI (`getUri`), what its page reads from a
// state (`settings`), and `open`, which pushes the URI on the "home_name"
// delegate.

// A route without parameters: the path word alone.
template <RouteId Id>
class SimpleNavigate {
public:
    [[nodiscard]] static QUrl getUri() { return QUrl(QString::fromLatin1(routeInfo(Id).path)); }
    static void open(router::BaseRouterDelegate &home) {
        tapFeedback(home);
        home.push(getUri());
    }
    // Opens the page unless it is the one on top already: an open that
    // follows something else (a join, a play from a link) would otherwise
    // stack a second copy that Back then shows again.
    static void show(router::BaseRouterDelegate &home) {
        if (home.pages() &&
            home.currentConfiguration().segments() == router::RouteState::segmentsOf(getUri())) {
            return;
        }
        open(home);
    }
};

using HomeNavigate = SimpleNavigate<RouteId::home>;
using IntroNavigate = SimpleNavigate<RouteId::intro>;
using LoginNavigate = SimpleNavigate<RouteId::login>;
using AllPlaylistNavigate = SimpleNavigate<RouteId::allPlaylist>;
using CurrentPlayNavigate = SimpleNavigate<RouteId::currentPlay>;
using DevelopingNavigate = SimpleNavigate<RouteId::developing>;
using FeedNavigate = SimpleNavigate<RouteId::feed>;
using LibraryNavigate = SimpleNavigate<RouteId::library>;
using NotificationsNavigate = SimpleNavigate<RouteId::notifications>;
using OwnerDevicesNavigate = SimpleNavigate<RouteId::ownerDevices>;
using FamilyNavigate = SimpleNavigate<RouteId::family>;
using FriendsNavigate = SimpleNavigate<RouteId::friends>;
using RelationshipRequestsNavigate = SimpleNavigate<RouteId::relationshipRequests>;
using RecommendationNavigate = SimpleNavigate<RouteId::recommendation>;
using SearchNavigate = SimpleNavigate<RouteId::search>;
using ShareLinksNavigate = SimpleNavigate<RouteId::shareLinks>;
using TopPlaylistNavigate = SimpleNavigate<RouteId::topPlaylist>;
using SettingsNavigate = SimpleNavigate<RouteId::settings>;
using UnknownNavigate = SimpleNavigate<RouteId::unknown>;

struct PlaylistAuthorArgs {
    QString storefront;
    QString playlistId;
    bool likes = true;
    friend bool operator==(const PlaylistAuthorArgs &, const PlaylistAuthorArgs &) = default;
};

class PlaylistAuthorNavigate {
public:
    // playlist/<storefront>/<playlist id>/author/likes|dislikes
    [[nodiscard]] static QUrl getUri(bool likes, const QString &playlistId,
                                     const QString &storefront);
    // Likes unless there is a fifth segment "dislikes".
    [[nodiscard]] static PlaylistAuthorArgs settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, bool likes, const QString &playlistId,
                     const QString &storefront);
};

struct PlaylistDetailArgs {
    std::optional<QString> id;
    std::optional<QString> store;
    bool random = false;
    std::optional<QString> name;
    std::optional<QString> heroTag;
    friend bool operator==(const PlaylistDetailArgs &, const PlaylistDetailArgs &) = default;
};

class PlaylistDetailNavigate {
public:
    // "playlist" with id, name, random, store and heroTag; absent ones left out.
    [[nodiscard]] static QUrl getUri(const PlaylistDetailArgs &args);
    // "id" falls back to segment 2, "store" to segment 1.
    [[nodiscard]] static PlaylistDetailArgs settings(const router::RouteState &state);
    // `resources` becomes the inner state.
    static void open(router::BaseRouterDelegate &home, const PlaylistDetailArgs &args,
                     std::any resources = {});
    // "playlist" with the playlist's id, name and artwork template (and
    // `heroTag`), the playlist as the inner state; then "pl_open" is
    // reported. Nothing without a playlist.
    static void openPlaylist(router::BaseRouterDelegate &home, const apple::Playlist *playlist,
                             const std::optional<QString> &heroTag = std::nullopt);
};

struct AlbumArgs {
    QString id;
    std::optional<QString> store;
    friend bool operator==(const AlbumArgs &, const AlbumArgs &) = default;
};

class AlbumNavigate {
public:
    [[nodiscard]] static QUrl getUri(const QString &id, const std::optional<QString> &store);
    // "id" falls back to segment 2 and then to ""; "store" to segment 1.
    [[nodiscard]] static AlbumArgs settings(const router::RouteState &state);
    // Nothing happens without an id; the opening is reported with the id.
    static void open(router::BaseRouterDelegate &home, const std::optional<QString> &id,
                     const std::optional<QString> &store = std::nullopt, std::any album = {});
    // The album's page with the album as the inner state; reported likewise.
    static void openAlbum(router::BaseRouterDelegate &home, const apple::Album &album,
                          const std::optional<QString> &store = std::nullopt);
};

class AppleMusicLinkNavigate {
public:
    [[nodiscard]] static QUrl getUri(const std::optional<QString> &url = std::nullopt);
    [[nodiscard]] static std::optional<QString> settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home,
                     const std::optional<QString> &url = std::nullopt);
};

struct ArtistArgs {
    std::optional<QString> id;
    std::optional<QString> store;
    std::optional<QString> artwork;
    std::optional<QString> name;
    friend bool operator==(const ArtistArgs &, const ArtistArgs &) = default;
};

class ArtistNavigate {
public:
    // Every key is written; an absent value leaves the key without a value.
    [[nodiscard]] static QUrl getUri(const ArtistArgs &args);
    [[nodiscard]] static ArtistArgs settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, const ArtistArgs &args);
};

class RelationshipInviteNavigate {
public:
    // invite/<trimmed token>, or "invite" alone for an absent or empty token.
    [[nodiscard]] static QUrl getUri(const std::optional<QString> &token);
    // Segment 1 when there are exactly two segments, else "".
    [[nodiscard]] static QString settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, const std::optional<QString> &token);
};

class RecentNavigate {
public:
    [[nodiscard]] static QUrl getUri(int tab);
    [[nodiscard]] static std::optional<int> settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, int tab);
};

class RatingNavigate {
public:
    [[nodiscard]] static QUrl getUri(int rating = 1);
    // 1 when absent or not an integer.
    [[nodiscard]] static int settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, int rating = 1);
    // Replaces instead of pushing.
    static void switchTo(router::BaseRouterDelegate &home, int rating);
};

class UpdateNavigate {
public:
    [[nodiscard]] static QUrl getUri();
    // The message travels as the inner state.
    [[nodiscard]] static std::optional<QString> settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home, const std::optional<QString> &message);
    static void openReplace(router::BaseRouterDelegate &home,
                            const std::optional<QString> &message);
};

// The error page of an error snack bar.
class ErrorNavigate {
public:
    // "error" with the single query parameter "exception_key": the text
    // the user was shown for the error.
    [[nodiscard]] static QUrl getUri(const QString &shownText);
    // The error the page shows, from the inner state; none when the route
    // came from a link.
    [[nodiscard]] static std::exception_ptr settings(const router::RouteState &state);
    // The error travels as the inner state.
    static void open(router::BaseRouterDelegate &home, std::exception_ptr error,
                     const QString &shownText);
};

class SpotifyNavigate {
public:
    [[nodiscard]] static QUrl getUri(const std::optional<QString> &id = std::nullopt);
    // "id" falls back to segment 1.
    [[nodiscard]] static std::optional<QString> settings(const router::RouteState &state);
    static void open(router::BaseRouterDelegate &home,
                     const std::optional<QString> &id = std::nullopt);
};

} // namespace lirva::app::base::navigation
