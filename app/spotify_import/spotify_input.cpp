/*
 * Recognises what a pasted text names: a playlist, an album, a short link or something undecided.
 * The id functions share one extraction routine that tries the app's own prefix, the URI, the path
 * of a link and, where allowed, a bare id, in that order. Short links are handled in two steps,
 * first by host and then by searching the fetched page for its target, which can be parsed like
 * any other input. Nothing here touches the network.
 */
#include "app/spotify_import/spotify_input.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace lirva::app::spotify_import {
namespace {

// The URI patterns are anchored at both ends, the path patterns are not, so a locale or other
// segment may come before "playlist/" or "album/".
constexpr const char *kPlaylistUri = "^spotify:playlist:([A-Za-z0-9]{22})$";
constexpr const char *kAlbumUri = "^spotify:album:([A-Za-z0-9]{22})$";
constexpr const char *kPlaylistPath = "(?:playlist[/:])([A-Za-z0-9]{22})";
constexpr const char *kAlbumPath = "(?:album[/:])([A-Za-z0-9]{22})";
constexpr const char *kBareId = "^[A-Za-z0-9]{22}$";

// Each pattern is compiled once, on first use.
const QRegularExpression &spotifyPattern(const char *pattern) {
    // The order must match the names array below, since an index found there picks the compiled
    // pattern here.
    static const QRegularExpression compiled[] = {
        QRegularExpression(QString::fromLatin1(kPlaylistUri)),
        QRegularExpression(QString::fromLatin1(kAlbumUri)),
        QRegularExpression(QString::fromLatin1(kPlaylistPath)),
        QRegularExpression(QString::fromLatin1(kAlbumPath)),
        QRegularExpression(QString::fromLatin1(kBareId)),
    };
    const char *const names[] = {kPlaylistUri, kAlbumUri, kPlaylistPath, kAlbumPath, kBareId};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // Compares pointers, not text, so callers have to pass one of the constants above. Any
        // other pointer ends at the bare id pattern.
        if (names[i] == pattern) {
            return compiled[i];
        }
    }
    return compiled[std::size(names) - 1];
}

// Where a link names its resource: the path of a web link, else the text up
// to a query or fragment. A query may name another resource
// ("album/<id>?si=playlist:<id>"), and so may user info before the host.
QString spotifyPathPart(const QString &text) {
    // Text without a scheme, or a URI such as "spotify:album:…", has no host and takes the branch
    // that cuts at "?" or "#".
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))) {
        return url.path();
    }
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    const qsizetype end = text.indexOf(queryOrFragment);
    return end < 0 ? text : text.left(end);
}

// Tries the forms from the most to the least specific and returns the first that fits.
std::optional<QString> spotifyExtract(const QString &text, const char *prefix, const char *uri,
                                      const char *path, bool allowBareId) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The rest is returned unchecked: "sp.p-abc" gives "abc", and "sp.p-" alone gives an empty
    // string rather than none, so callers test for both. The 5 is the length of either prefix.
    if (trimmed.startsWith(QLatin1String(prefix))) {
        return trimmed.mid(5);
    }
    if (const QRegularExpressionMatch match = spotifyPattern(uri).match(trimmed);
        match.hasMatch()) {
        return match.captured(1);
    }
    // Also catches URIs with a tail: "spotify:playlist:<id>?si=x" fails the anchored pattern, is
    // cut at the "?", and then matches on "playlist:".
    if (const QRegularExpressionMatch match = spotifyPattern(path).match(spotifyPathPart(trimmed));
        match.hasMatch()) {
        return match.captured(1);
    }
    if (allowBareId && spotifyPattern(kBareId).match(trimmed).hasMatch()) {
        return trimmed;
    }
    return std::nullopt;
}

} // namespace

QString toString(SpotifyResourceType type) {
    switch (type) {
    case SpotifyResourceType::playlist:
        return QStringLiteral("SpotifyResourceType.playlist");
    case SpotifyResourceType::album:
        return QStringLiteral("SpotifyResourceType.album");
    case SpotifyResourceType::unknown:
        break;
    }
    return QStringLiteral("SpotifyResourceType.unknown");
}

std::optional<QString> spotifyPlaylistId(const QString &text, bool allowBareId) {
    return spotifyExtract(text, "sp.p-", kPlaylistUri, kPlaylistPath, allowBareId);
}

std::optional<QString> spotifyAlbumId(const QString &text) {
    return spotifyExtract(text, "sp.a-", kAlbumUri, kAlbumPath, false);
}

// The bare form is refused here so that a plain 22-character id stays unknown and both kinds get
// tried later. A lone "sp.p-" yields an empty id, falls through, and comes back whole as unknown.
SpotifyResolvedInput spotifyParseInput(const QString &text) {
    const QString trimmed = text.trimmed();
    if (const std::optional<QString> id = spotifyPlaylistId(trimmed, false); id && !id->isEmpty()) {
        return {*id, SpotifyResourceType::playlist};
    }
    if (const std::optional<QString> id = spotifyAlbumId(trimmed); id && !id->isEmpty()) {
        return {*id, SpotifyResourceType::album};
    }
    return {trimmed, SpotifyResourceType::unknown};
}

// Takes the URI as it is, without trimming, so surrounding spaces make it fail.
std::optional<QString> spotifyPlaylistIdFromUri(const QString &uri) {
    if (uri.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = spotifyPattern(kPlaylistUri).match(uri);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

bool spotifyIsShortLink(const QString &text, const QStringList &hosts) {
    const QUrl url(text, QUrl::StrictMode);
    // Text without a scheme has no host for QUrl and so is never a short link.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString host = url.host().toLower();
    return std::any_of(hosts.begin(), hosts.end(),
                       [&host](const QString &each) { return each.toLower() == host; });
}

// The target is returned as the page spells it, with HTML entities left in place.
std::optional<QString> spotifyShortLinkTarget(const QByteArray &page) {
    const QString text = QString::fromUtf8(page);
    static const QRegularExpression ogUrl(
        QStringLiteral(R"re(<meta\s+property="og:url"\s+content="([^"]*)")re"));
    static const QRegularExpression script(
        QStringLiteral(R"re(window\.top\.location \= validateProtocol\("([^"]*)")re"));
    // Only the first match of each pattern counts. An empty og:url content moves on to the script
    // redirect instead of ending the search.
    for (const QRegularExpression *pattern : {&ogUrl, &script}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (match.hasMatch() && !match.captured(1).isEmpty()) {
            return match.captured(1);
        }
    }
    return std::nullopt;
}

// Only scheme, host and path are examined, so a query or fragment does not matter. An empty
// webHost refuses everything.
bool spotifyIsPublicMusicLink(const QString &text, const QString &webHost) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        return false;
    }
    if (webHost.isEmpty() || url.host().toLower() != webHost.toLower()) {
        return false;
    }
    // Skipping empty parts lets a trailing slash pass: "/intl-de/album/<id>/" gives three
    // segments, and two once the locale is dropped.
    QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    static const QRegularExpression locale(QStringLiteral("^intl-[a-zA-Z-]+$"));
    if (!segments.isEmpty() && locale.match(segments.front()).hasMatch()) {
        segments.removeFirst();
    }
    if (segments.size() != 2) {
        return false;
    }
    return (segments[0] == QStringLiteral("playlist") || segments[0] == QStringLiteral("album")) &&
           spotifyPattern(kBareId).match(segments[1]).hasMatch();
}

} // namespace lirva::app::spotify_import
