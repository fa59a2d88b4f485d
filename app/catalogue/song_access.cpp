/*
 * Forwards song refreshing, filling and rating to the song provider, adding no logic or state
 * changes of its own. Lookups and fills go to the provider's lookup part, likes, dislikes and
 * rating removals to its ratings part.
 */
#include "app/catalogue/song_access.h"

#include "app/catalogue/song_provider.h"

namespace lirva::app::catalogue {

QCoro::Task<apple::SongPtr> SongProviderAccess::refreshSongByCacheAsync(apple::SongPtr song) {
    apple::SongPtr result = co_await provider_.lookup().refreshSongByCacheAsync(std::move(song));
    co_return result;
}

void SongProviderAccess::fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) {
    provider_.lookup().fillSong(song, resolved);
}

void SongProviderAccess::fillCachedSong(const apple::SongPtr &song,
                                        const QHash<QString, IsrcSong> &results) {
    provider_.lookup().fillCachedSong(song, results);
}

// Takes its strings by value so that the coroutine owns them; awaiting the inner task lets its
// failure reach the caller.
QCoro::Task<void> SongProviderAccess::setLikeAsync(QString id, std::optional<QString> isrc) {
    co_await provider_.ratings().setLikeAsync(std::move(id), std::move(isrc));
}

QCoro::Task<void> SongProviderAccess::setDisLikeAsync(QString id, std::optional<QString> isrc) {
    co_await provider_.ratings().setDisLikeAsync(std::move(id), std::move(isrc));
}

QCoro::Task<void> SongProviderAccess::deleteRatingAsync(QString id, std::optional<QString> isrc) {
    co_await provider_.ratings().deleteRatingAsync(std::move(id), std::move(isrc));
}

} // namespace lirva::app::catalogue
