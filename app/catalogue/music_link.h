#pragma once

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "app/apple/station/station.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

// What a music-service web link names, in the order that picks the loader
// and the history icon.
enum class AppleMusicLinkResourceType {
    song,
    album,
    playlist,
    station
};

enum class AppleMusicLinkError {
    invalid,
    notFound,
    loadFailed
};

[[nodiscard]] QString resourceTypeName(AppleMusicLinkResourceType type);
// "AppleMusicLinkResourceType." and the value's name.
[[nodiscard]] QString toString(AppleMusicLinkResourceType type);
// "AppleMusicLinkError." and the value's name.
[[nodiscard]] QString toString(AppleMusicLinkError error);

// Links longer than this are refused before they are parsed.
inline constexpr int kAppleMusicLinkMaxLength = 2048;

// A recognised link of the music service's catalogue; made only by
// `tryParse`, without any network call.
struct AppleMusicLinkTarget {
    // The trimmed text as entered (not normalised).
    QString url;
    // Two lower-case letters.
    QString storefront;
    AppleMusicLinkResourceType type = AppleMusicLinkResourceType::song;
    QString id;
    // Stations only: the readable title part of the link.
    std::optional<QString> slug;

    // A web link (http or https) of `webHost` or its "www." form, without
    // user info or port, with at least four path segments: storefront, kind,
    // ..., id. Kinds: "song", "album" (its query "i" names a song of it),
    // "playlist" ("pl." ids), "station" ("ra." or "st." ids). Anything else,
    // including encoded slashes in a segment and texts longer than
    // `kAppleMusicLinkMaxLength`, gives none.
    [[nodiscard]] static std::optional<AppleMusicLinkTarget> tryParse(const QString &text,
                                                                      const QString &webHost);

    // type:storefront:id, for example "song:us:456".
    [[nodiscard]] QString historyKey() const;
    // The slug's pieces between "-", each with its first letter in upper
    // case, joined by blanks; the id without a slug or when no piece has
    // anything but blanks (a slug of "-" alone).
    [[nodiscard]] QString stationTitleFallback() const;

    bool operator==(const AppleMusicLinkTarget &) const = default;
};

// The loaded resource of a link: exactly one of the four is set.
struct AppleMusicLinkResult {
    apple::SongPtr song;
    std::optional<apple::Album> album;
    std::optional<apple::Playlist> playlist;
    std::optional<apple::Station> station;
    AppleMusicLinkTarget target;

    // The resource's name, else the target's id.
    [[nodiscard]] QString title() const;
};

// One entry of the link history; stored as {"url", "title"}.
struct AppleMusicLinkHistoryItem {
    AppleMusicLinkTarget target;
    QString title;

    [[nodiscard]] apple::Json toJson() const;
    // None unless "url" is a text `tryParse` accepts; a missing or blank
    // "title" becomes the target's id.
    [[nodiscard]] static std::optional<AppleMusicLinkHistoryItem> fromJson(const apple::Json &map,
                                                                           const QString &webHost);
};

} // namespace lirva::app::catalogue
