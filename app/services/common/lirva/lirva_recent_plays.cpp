/*
 * Records what was played with the backend. The plain methods spawn a coroutine and return at
 * once; a song is first looked up in the catalogue, while albums and playlists are posted by id.
 * Two remembered ids keep repeated starts of one song from being recorded twice.
 */
#include "app/services/common/lirva/lirva_recent_plays.h"

#include "app/services/common/lirva/lirva_service.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::services::common::lirva {

namespace {
const QString kRecentPlaysTag = QStringLiteral("LirvaRecentPlays");
} // namespace

void LirvaRecentPlays::song(const QString &catalogId) {
    utils::spawn(songAsync(catalogId));
}

void LirvaRecentPlays::album(const QString &albumId) {
    utils::spawn(albumAsync(albumId));
}

void LirvaRecentPlays::playlist(const QString &playlistId) {
    utils::spawn(playlistAsync(playlistId));
}

// The id is taken by value because the coroutine outlives the caller's reference.
QCoro::Task<void> LirvaRecentPlays::songAsync(QString catalogId) {
    // `pendingSong_` covers a repeat that arrives during the lookup, `lastSong_` one that arrives
    // after it. Playing A, B, A records A twice, since only the latest id is kept.
    if (catalogId.isEmpty() || catalogId == lastSong_ || catalogId == pendingSong_) {
        co_return;
    }
    if (!deps_.songsById || deps_.service == nullptr) {
        co_return;
    }
    std::vector<apple::SongPtr> songs;
    pendingSong_ = catalogId;
    try {
        songs = co_await deps_.songsById(catalogId);
        pendingSong_.reset();
    } catch (...) {
        pendingSong_.reset();
        if (deps_.logger != nullptr) {
            deps_.logger->w(QStringLiteral("Unable to find the played song ") + catalogId,
                            kRecentPlaysTag);
        }
        co_return;
    }
    // Taken once the lookup answered: an id that finds no song counts as
    // recorded, but a lookup that failed leaves the id free, so the next
    // start of the same song records the play.
    lastSong_ = catalogId;
    if (songs.empty() || !songs.front()) {
        co_return;
    }
    const apple::SongPtr played = songs.front();
    // Marked before the post is awaited, so the key is known without waiting for the backend.
    if (const std::optional<QString> key = played->isrcKey(); key && deps_.markKnown) {
        deps_.markKnown(*key);
    }
    const std::optional<QString> storefront = deps_.storefront ? deps_.storefront() : std::nullopt;
    co_await deps_.service->addRecentSongs(played, storefront);
}

QCoro::Task<void> LirvaRecentPlays::albumAsync(QString albumId) {
    if (albumId.isEmpty() || deps_.service == nullptr) {
        co_return;
    }
    co_await deps_.service->addRecentAlbums(std::move(albumId));
}

QCoro::Task<void> LirvaRecentPlays::playlistAsync(QString playlistId) {
    if (playlistId.isEmpty() || deps_.service == nullptr) {
        co_return;
    }
    co_await deps_.service->addRecentPlaylists(std::move(playlistId));
}

} // namespace lirva::app::services::common::lirva
