#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lirva::app::spotify_import {

enum class SpotifyResourceType {
    playlist,
    album,
    unknown,
};

// "SpotifyResourceType." and the value's name.
[[nodiscard]] QString toString(SpotifyResourceType type);

struct SpotifyResolvedInput {
    QString id;
    SpotifyResourceType type = SpotifyResourceType::unknown;

    bool operator==(const SpotifyResolvedInput &) const = default;
};

// The 22-character playlist id a text names: the rest after "sp.p-" (as it
// is), the service's playlist URI, the first "playlist/" or "playlist:"
// followed by 22 letters and digits in the path (web links with any host,
// query or locale segment; never in the query, fragment or user info), and
// with `allowBareId` a bare 22-character id.
[[nodiscard]] std::optional<QString> spotifyPlaylistId(const QString &text, bool allowBareId);
// The same for albums ("sp.a-", the album URI, "album/" or "album:"); no
// bare ids.
[[nodiscard]] std::optional<QString> spotifyAlbumId(const QString &text);
// A playlist first, then an album; anything else is the whole trimmed text
// as an id of unknown type (a bare id could name either).
[[nodiscard]] SpotifyResolvedInput spotifyParseInput(const QString &text);
// The id of a "spotify:playlist:" URI as a whole; none for anything else.
[[nodiscard]] std::optional<QString> spotifyPlaylistIdFromUri(const QString &uri);

// Whether the text is a link whose lower-cased host is one of `hosts`
// exactly (a subdomain does not count).
[[nodiscard]] bool spotifyIsShortLink(const QString &text, const QStringList &hosts);

// Where a short link's page sends the reader: the content of its first
// "og:url" meta tag, else the target of its script redirect; none when the
// page has neither (or an empty one).
[[nodiscard]] std::optional<QString> spotifyShortLinkTarget(const QByteArray &page);

// A link the import field takes: http or https, the service's public web
// host, an optional "intl-…" locale segment, then "playlist" or "album" and
// a 22-character id, nothing more.
[[nodiscard]] bool spotifyIsPublicMusicLink(const QString &text, const QString &webHost);

} // namespace lirva::app::spotify_import
