#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lirva::app::services::common::lirva {

// A share that cannot go on; the text is for the user.
class PlaylistShareError : public std::runtime_error {
public:
    explicit PlaylistShareError(const char *text) : std::runtime_error(text) {}
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

// Texts of the share failures, as the user reads them.
inline constexpr const char *kPlaylistShareEmpty = "The playlist is empty.";
inline constexpr const char *kPlaylistShareTracksMissing =
    "Could not load every playlist track. Please try again.";
inline constexpr const char *kPlaylistShareNotCreated =
    "Could not create the shared playlist. Please try again.";
inline constexpr const char *kPlaylistShareNoOwner =
    "Could not identify the playlist owner. Please try again.";

// Every shared playlist's id begins with this.
inline constexpr const char *kSharedPlaylistIdPrefix = "lv.a-";

// True for an id the backend gives a shared playlist: the prefix, then at
// least one character, all of them safe in one path segment.
[[nodiscard]] bool isSharedPlaylistId(const QString &id);

// The product site's link of a list the site can show by itself (catalogue,
// imported, shared playlists and albums); none for anything else, and none
// for a list mixed from several sources. `origin` is "https://host".
[[nodiscard]] std::optional<QString>
publicPlaylistShareUrl(const QString &origin, const std::optional<QString> &playlistId,
                       const QString &storefront, bool composite = false);

// origin + "/playlist/" + storefront + "/" + id, each value one path segment.
[[nodiscard]] QString sharedPlaylistUrl(const QString &origin, const QString &storefront,
                                        const QString &id);

using PlaylistShareSongs = std::vector<apple::SongPtr>;
// Creates (or reuses) the shared playlist of these songs; gives its id.
using PlaylistShareCreate =
    std::function<QCoro::Task<QString>(QString name, QString storefront, PlaylistShareSongs songs)>;
// The catalogue copy of a song (cache first, then the network).
using PlaylistShareRefresh = std::function<QCoro::Task<apple::SongPtr>(apple::SongPtr song)>;

struct PlaylistShareRequest {
    QString origin;
    QString name;
    PlaylistShareSongs songs;
    std::optional<QString> playlistId;
    QString storefront;
    bool composite = false;
};

// The web link of a list: its public link when it has one, else the link of
// the shared playlist published for its songs (songs without ISRC or name are
// resolved first). Fails with PlaylistShareError, or with the errors of the
// refresh and the creation.
[[nodiscard]] QCoro::Task<QString> resolvePlaylistShareUrl(PlaylistShareRequest request,
                                                           PlaylistShareCreate create,
                                                           PlaylistShareRefresh refresh);

} // namespace lirva::app::services::common::lirva
