#pragma once

#include "api/models/push_update.h"
#include "api/models/recent_album_user.h"
#include "api/models/recent_playlist_user.h"
#include "app/apple/rating/artist_rating.h"
#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lirva::app::services::common::lirva {

// An answer of the backend that is not in the form its endpoint promises.
class LirvaAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One recently played (or rated) song as the legacy endpoints list it:
// either only the ISRC, or {"isrc", "count", "rating", "updated"}.
struct RecentSongUser {
    std::optional<QString> isrc;
    std::optional<qint64> count;
    // 1 like, -1 dislike.
    std::optional<qint64> rating;
    std::optional<QString> updated;

    // Texts read as text, integers as integers; anything else is absent.
    [[nodiscard]] static RecentSongUser fromJson(const utils::Json &map);
    bool operator==(const RecentSongUser &) const = default;
};

// The readers of the legacy endpoints' answers. Each takes the decoded body
// (null when there was none).

// Not a list: empty. Non-empty texts give an ISRC-only entry, objects a full
// one; anything else is skipped.
[[nodiscard]] std::vector<RecentSongUser> parseRecentSongResponse(const utils::Json &answer);
// Not a list: none. An entry that is not an object throws LirvaAnswerError.
[[nodiscard]] std::optional<std::vector<RecentSongUser>>
parseRatingSongsResponse(const utils::Json &answer);
[[nodiscard]] std::optional<std::vector<api::models::RecentAlbumUser>>
parseRecentAlbumsResponse(const utils::Json &answer);
[[nodiscard]] std::optional<std::vector<api::models::RecentPlaylistUser>>
parseRecentPlaylistsResponse(const utils::Json &answer);
// The entries that are objects; not a list: empty.
[[nodiscard]] std::vector<utils::Json> parseFavoritePlaylistsResponse(const utils::Json &answer);
// Not a list: none; entries that are not objects or read as nothing are left out.
[[nodiscard]] std::optional<std::vector<api::models::PushUpdate>>
parseNotificationsResponse(const utils::Json &answer);
// The last entry of the object's "data" list, as text; none when there is
// nothing to sync.
[[nodiscard]] std::optional<QString> parsePlaylistCheckResponse(const utils::Json &answer);

} // namespace lirva::app::services::common::lirva
