#pragma once

#include "app/apple/song/song.h"
#include "app/services/common/recent_plays.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::common::lirva {

class LirvaService;

// The recents written straight to the product backend, as the recents
// feature records them: a song by the song found for its id (its ISRC key
// also joins the songs the user knows, which "only new" reads), an album or
// a playlist by its id. The same song twice in a row is recorded once.
class LirvaRecentPlays final : public RecentPlays {
public:
    struct Deps {
        LirvaService *service = nullptr;
        // The songs for one catalogue id (caches, then the catalogue).
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(QString id)> songsById;
        // An ISRC key the user has now listened to.
        std::function<void(const QString &isrcKey)> markKnown;
        // The account's own storefront (not the one chosen for browsing).
        std::function<std::optional<QString>()> storefront;
        utils::Logger *logger = nullptr;
    };

    explicit LirvaRecentPlays(Deps deps) : deps_(std::move(deps)) {}

    void song(const QString &catalogId) override;
    void album(const QString &albumId) override;
    void playlist(const QString &playlistId) override;

    // The same, for a caller that waits (tests).
    QCoro::Task<void> songAsync(QString catalogId);
    QCoro::Task<void> albumAsync(QString albumId);
    QCoro::Task<void> playlistAsync(QString playlistId);

private:
    Deps deps_;
    std::optional<QString> lastSong_;
    // The id whose lookup runs now: a second start of it meanwhile is the
    // same play.
    std::optional<QString> pendingSong_;
};

} // namespace lirva::app::services::common::lirva
