/*
 * Turns page arguments into URIs and reads them back from a route state, so that the URI is enough
 * to find a page's plain arguments again. The `getUri` methods build through `makeUri`, which
 * gives a path without a leading slash; the app's delegate adds it. An `open` asks for the tap
 * feedback, then pushes the URI, and album and playlist openings are reported after the push.
 * Objects such as a playlist or an exception travel beside the URI as inner state, so a route that
 * came from a URI alone has none. Writers and readers share key names and segment positions and
 * have to change together.
 */
#include "app/base/navigation/navigates.h"

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/base/navigation/navlv_router_delegate.h"

#include <QtCore/QUrlQuery>

namespace lirva::app::base::navigation {

namespace {

using router::RouteState;
using Query = std::vector<std::pair<QString, std::optional<QString>>>;

// What becomes of a query key whose value is nullopt: left out, or written bare as "key". A value
// that is present but empty gives "key=" in both modes.
enum class Absent {
    dropped,
    keyOnly
};

// The result is pure ASCII, so Latin-1 loses nothing. Reserved characters are escaped too: "a/b&c"
// becomes "a%2Fb%26c" and can neither split a path nor end a query value.
QString encode(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Builds a relative URI. With segment "x" and the query id="a b", store=nullopt, the result is
// "x?id=a%20b" when absent values are dropped and "x?id=a%20b&store" with keyOnly.
QUrl makeUri(const QStringList &segments, const Query &query = {},
             Absent absent = Absent::dropped) {
    QStringList encoded;
    for (const QString &segment : segments) {
        encoded << encode(segment);
    }
    QUrl uri;
    // The segments are escaped already. The default mode of setPath takes its text as decoded and
    // would escape the percent signs again, making "%20" into "%2520".
    uri.setPath(encoded.join(QLatin1Char('/')), QUrl::StrictMode);
    QStringList entries;
    for (const auto &[key, value] : query) {
        if (value) {
            entries << encode(key) + QLatin1Char('=') + encode(*value);
        } else if (absent == Absent::keyOnly) {
            entries << encode(key);
        }
    }
    // Without entries the query stays unset, so the URI does not end in a lone "?".
    if (!entries.isEmpty()) {
        uri.setQuery(entries.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return uri;
}

// Tells a missing key (nullopt) from one without text (an empty string): "x?id" and "x?id=" both
// give "". When a key is repeated, the first one counts.
std::optional<QString> queryValue(const RouteState &state, const QString &key) {
    if (!state.uri) {
        return std::nullopt;
    }
    const QUrlQuery query(*state.uri);
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    // Full decoding undoes `encode`, including "%25" and "%26", which the default form could leave
    // escaped. A literal "+" stays a plus and does not become a space.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Turns an index past the end into nullopt; with two segments, index 2 has no value. The index
// must not be negative, since only the upper end is checked.
std::optional<QString> segmentAt(const QStringList &segments, qsizetype index) {
    return segments.size() > index ? std::optional<QString>(segments[index]) : std::nullopt;
}

// Only an absent value gives way to the fallback. A present empty string wins, so "?id=" hides an
// id in the path.
std::optional<QString> valueOr(std::optional<QString> value, std::optional<QString> fallback) {
    return value ? value : fallback;
}

// Builders take the path word from the route table, so a URI follows the table when the word
// changes there.
QString word(RouteId id) {
    return QString::fromLatin1(routeInfo(id).path);
}

// Null for a delegate of another type. The pointer leads into the delegate itself, so it must not
// be kept beyond the delegate's life or across a `setFeedback`.
const NavigateFeedback *feedbackOf(router::BaseRouterDelegate &home) {
    const auto *app = qobject_cast<const NavlvRouterDelegate *>(&home);
    return app != nullptr ? &app->feedback() : nullptr;
}

} // namespace

void tapFeedback(router::BaseRouterDelegate &home) {
    // The callback is tested as well as the pointer, because calling an empty std::function
    // throws.
    if (const NavigateFeedback *feedback = feedbackOf(home); feedback && feedback->tap) {
        feedback->tap();
    }
}

void goBack(router::BaseRouterDelegate &home) {
    // The decision rests on the pages as built, so the list has to hold at least one for the name
    // check below.
    const std::vector<router::RoutePage> pages = home.buildPage();
    if (pages.size() > 1) {
        home.pop();
        return;
    }
    // A lone home page is left as it is, so Back there does nothing.
    if (pages.back().name != QString::fromLatin1(routeInfo(RouteId::home).pageName)) {
        goHome(home);
    }
}

void goHome(router::BaseRouterDelegate &home) {
    home.replace(HomeNavigate::getUri());
}

// The storefront comes before the playlist id in the path, the reverse of the parameter order. For
// likes, "p1" and "us", the segments after the word are us, p1, author, likes, and `settings`
// reads them by these positions.
QUrl PlaylistAuthorNavigate::getUri(bool likes, const QString &playlistId,
                                    const QString &storefront) {
    return makeUri({word(RouteId::playlistAuthor), storefront, playlistId, QStringLiteral("author"),
                    likes ? QStringLiteral("likes") : QStringLiteral("dislikes")});
}

PlaylistAuthorArgs PlaylistAuthorNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    // The fields are filled in the order the struct declares them. The size is tested before index
    // 4 is read, so a shorter path gives likes.
    return PlaylistAuthorArgs{segmentAt(segments, 1).value_or(QString()),
                              segmentAt(segments, 2).value_or(QString()),
                              !(segments.size() >= 5 && segments[4] == QStringLiteral("dislikes"))};
}

void PlaylistAuthorNavigate::open(router::BaseRouterDelegate &home, bool likes,
                                  const QString &playlistId, const QString &storefront) {
    tapFeedback(home);
    home.push(getUri(likes, playlistId, storefront));
}

// `random` is written even when false; the optional values appear only when they are set.
QUrl PlaylistDetailNavigate::getUri(const PlaylistDetailArgs &args) {
    return makeUri(
        {word(RouteId::playlistDetail)},
        {{QStringLiteral("id"), args.id},
         {QStringLiteral("name"), args.name},
         {QStringLiteral("random"), args.random ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("store"), args.store},
         {QStringLiteral("heroTag"), args.heroTag}});
}

// The query wins over the path: segments x/us/p1 with "?id=p2" give id p2 and store us.
PlaylistDetailArgs PlaylistDetailNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    PlaylistDetailArgs args;
    args.id = valueOr(queryValue(state, QStringLiteral("id")),
                      segments.size() >= 3 ? segmentAt(segments, 2) : std::nullopt);
    args.store = valueOr(queryValue(state, QStringLiteral("store")),
                         segments.size() >= 2 ? segmentAt(segments, 1) : std::nullopt);
    // Only the exact text "true" counts. A missing key, "1" or "TRUE" gives false, since an empty
    // optional never equals a string.
    args.random = queryValue(state, QStringLiteral("random")) == QStringLiteral("true");
    args.name = queryValue(state, QStringLiteral("name"));
    args.heroTag = queryValue(state, QStringLiteral("heroTag"));
    return args;
}

void PlaylistDetailNavigate::open(router::BaseRouterDelegate &home, const PlaylistDetailArgs &args,
                                  std::any resources) {
    tapFeedback(home);
    home.push(getUri(args), std::move(resources));
}

void PlaylistDetailNavigate::openPlaylist(router::BaseRouterDelegate &home,
                                          const apple::Playlist *playlist,
                                          const std::optional<QString> &heroTag) {
    // The feedback comes before the null check, so the tap is felt even when no page follows.
    tapFeedback(home);
    if (playlist == nullptr) {
        return;
    }
    // Attributes and artwork are each optional; where one is missing, its key is left out of the
    // URI.
    const auto &attributes = playlist->attributes;
    std::optional<QString> artwork;
    if (attributes && attributes->artwork) {
        artwork = attributes->artwork->url;
    }
    // Builds its own URI because `PlaylistDetailArgs` has no artwork. Store and random are not
    // written, so `settings` reads them back as absent and false.
    home.push(makeUri({word(RouteId::playlistDetail)},
                      {{QStringLiteral("id"), playlist->id},
                       {QStringLiteral("name"), attributes ? attributes->name : std::nullopt},
                       {QStringLiteral("artwork"), artwork},
                       {QStringLiteral("heroTag"), heroTag}}),
              *playlist);
    // Reported after the push, so a null playlist, which returned earlier, is never counted as an
    // opening.
    if (const NavigateFeedback *feedback = feedbackOf(home); feedback && feedback->playlistOpened) {
        feedback->playlistOpened();
    }
}

QUrl AlbumNavigate::getUri(const QString &id, const std::optional<QString> &store) {
    return makeUri({word(RouteId::album)},
                   {{QStringLiteral("id"), id}, {QStringLiteral("store"), store}});
}

// Unlike the playlist's id, the album's is a plain string: with neither a query key nor a third
// segment it is empty.
AlbumArgs AlbumNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    AlbumArgs args;
    args.id = valueOr(queryValue(state, QStringLiteral("id")),
                      segments.size() >= 3 ? segmentAt(segments, 2) : std::nullopt)
                  .value_or(QString());
    args.store = valueOr(queryValue(state, QStringLiteral("store")),
                         segments.size() >= 2 ? segmentAt(segments, 1) : std::nullopt);
    return args;
}

void AlbumNavigate::open(router::BaseRouterDelegate &home, const std::optional<QString> &id,
                         const std::optional<QString> &store, std::any album) {
    tapFeedback(home);
    // Only a missing id stops here. An empty one is still pushed and reported.
    if (!id) {
        return;
    }
    home.push(getUri(*id, store), std::move(album));
    if (const NavigateFeedback *feedback = feedbackOf(home); feedback && feedback->albumOpened) {
        feedback->albumOpened(*id);
    }
}

void AlbumNavigate::openAlbum(router::BaseRouterDelegate &home, const apple::Album &album,
                              const std::optional<QString> &store) {
    tapFeedback(home);
    // An album without an id still opens, with "id=" in the URI, and is reported with the same
    // empty id. The page can take its data from the inner state.
    const QString id = album.id.value_or(QString());
    home.push(getUri(id, store), album);
    if (const NavigateFeedback *feedback = feedbackOf(home); feedback && feedback->albumOpened) {
        feedback->albumOpened(id);
    }
}

// The link travels whole inside one query value. "a?b=1&c=2" is written as
// "url=a%3Fb%3D1%26c%3D2", so its own separators do not add parameters to the route.
QUrl AppleMusicLinkNavigate::getUri(const std::optional<QString> &url) {
    return makeUri({word(RouteId::appleMusicLink)}, {{QStringLiteral("url"), url}});
}

std::optional<QString> AppleMusicLinkNavigate::settings(const RouteState &state) {
    return queryValue(state, QStringLiteral("url"));
}

void AppleMusicLinkNavigate::open(router::BaseRouterDelegate &home,
                                  const std::optional<QString> &url) {
    tapFeedback(home);
    home.push(getUri(url));
}

// Because of keyOnly, a value absent here comes back from `settings` as an empty string, not as
// nullopt, and so also keeps the path fallback from being used.
QUrl ArtistNavigate::getUri(const ArtistArgs &args) {
    return makeUri({word(RouteId::artist)},
                   {{QStringLiteral("id"), args.id},
                    {QStringLiteral("store"), args.store},
                    {QStringLiteral("artwork"), args.artwork},
                    {QStringLiteral("name"), args.name}},
                   Absent::keyOnly);
}

ArtistArgs ArtistNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    ArtistArgs args;
    args.id = valueOr(queryValue(state, QStringLiteral("id")),
                      segments.size() >= 3 ? segmentAt(segments, 2) : std::nullopt);
    args.store = valueOr(queryValue(state, QStringLiteral("store")),
                         segments.size() >= 2 ? segmentAt(segments, 1) : std::nullopt);
    args.artwork = queryValue(state, QStringLiteral("artwork"));
    args.name = queryValue(state, QStringLiteral("name"));
    return args;
}

void ArtistNavigate::open(router::BaseRouterDelegate &home, const ArtistArgs &args) {
    tapFeedback(home);
    home.push(getUri(args));
}

QUrl RelationshipInviteNavigate::getUri(const std::optional<QString> &token) {
    // Trimming comes before the empty test, so a token of blanks alone counts as none, and " ab "
    // gives the segment "ab".
    const QString trimmed = token ? token->trimmed() : QString();
    if (trimmed.isEmpty()) {
        return makeUri({word(RouteId::relationshipInvite)});
    }
    return makeUri({word(RouteId::relationshipInvite), trimmed});
}

QString RelationshipInviteNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    return segments.size() == 2 ? segments[1] : QString();
}

void RelationshipInviteNavigate::open(router::BaseRouterDelegate &home,
                                      const std::optional<QString> &token) {
    tapFeedback(home);
    home.push(getUri(token));
}

QUrl RecentNavigate::getUri(int tab) {
    return makeUri({word(RouteId::recent)}, {{QStringLiteral("tabIndex"), QString::number(tab)}});
}

// "tabIndex=2" gives 2. A missing key becomes empty text, which fails to parse just as "x" does,
// and both give nullopt, leaving the choice of a tab to the caller.
std::optional<int> RecentNavigate::settings(const RouteState &state) {
    bool ok = false;
    const int tab = queryValue(state, QStringLiteral("tabIndex")).value_or(QString()).toInt(&ok);
    return ok ? std::optional<int>(tab) : std::nullopt;
}

void RecentNavigate::open(router::BaseRouterDelegate &home, int tab) {
    tapFeedback(home);
    home.push(getUri(tab));
}

QUrl RatingNavigate::getUri(int rating) {
    return makeUri({word(RouteId::rating)}, {{QStringLiteral("rating"), QString::number(rating)}});
}

int RatingNavigate::settings(const RouteState &state) {
    bool ok = false;
    const int rating = queryValue(state, QStringLiteral("rating")).value_or(QString()).toInt(&ok);
    // The fallback covers unparsable and overflowing text only; no range is enforced, so
    // "rating=7" gives 7.
    return ok ? rating : 1;
}

void RatingNavigate::open(router::BaseRouterDelegate &home, int rating) {
    tapFeedback(home);
    home.push(getUri(rating));
}

// Asks for no tap feedback, unlike `open`.
void RatingNavigate::switchTo(router::BaseRouterDelegate &home, int rating) {
    // Only the ratings page gives way to the other mode: what lies under it
    // stays, and so does the page's Back. Switching adds nothing to the
    // stack either.
    home.pushReplacement(getUri(rating));
}

QUrl UpdateNavigate::getUri() {
    return makeUri({word(RouteId::update)});
}

std::optional<QString> UpdateNavigate::settings(const RouteState &state) {
    // The pointer form of any_cast gives null for an empty state or another type, where the value
    // form would throw.
    if (const auto *message = std::any_cast<QString>(&state.innerState)) {
        return *message;
    }
    return std::nullopt;
}

void UpdateNavigate::open(router::BaseRouterDelegate &home, const std::optional<QString> &message) {
    tapFeedback(home);
    // The string itself is stored, not the optional around it: `settings` looks for exactly a
    // QString and would not find an optional.
    home.push(getUri(), message ? std::any(*message) : std::any());
}

void UpdateNavigate::openReplace(router::BaseRouterDelegate &home,
                                 const std::optional<QString> &message) {
    // In place of the current route only: the pages under it stay.
    home.pushReplacement(getUri(), message ? std::any(*message) : std::any());
}

QUrl ErrorNavigate::getUri(const QString &shownText) {
    return makeUri({word(RouteId::error)}, {{QStringLiteral("exception_key"), shownText}});
}

// The error is read only from the inner state; the text in "exception_key" is not turned back into
// one.
std::exception_ptr ErrorNavigate::settings(const RouteState &state) {
    if (const auto *error = std::any_cast<std::exception_ptr>(&state.innerState)) {
        return *error;
    }
    return nullptr;
}

void ErrorNavigate::open(router::BaseRouterDelegate &home, std::exception_ptr error,
                         const QString &shownText) {
    tapFeedback(home);
    // The stored type has to stay std::exception_ptr, the one `settings` asks for.
    home.push(getUri(shownText), std::any(std::move(error)));
}

QUrl SpotifyNavigate::getUri(const std::optional<QString> &id) {
    return makeUri({word(RouteId::spotify)}, {{QStringLiteral("id"), id}});
}

std::optional<QString> SpotifyNavigate::settings(const RouteState &state) {
    const QStringList segments = state.segments();
    return valueOr(queryValue(state, QStringLiteral("id")),
                   segments.size() >= 2 ? segmentAt(segments, 1) : std::nullopt);
}

void SpotifyNavigate::open(router::BaseRouterDelegate &home, const std::optional<QString> &id) {
    tapFeedback(home);
    home.push(getUri(id));
}

} // namespace lirva::app::base::navigation
