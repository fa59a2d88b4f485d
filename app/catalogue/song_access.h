/*
 * Puts an interface between song blocs and the song provider, so that a bloc depends on a handful
 * of operations instead of the whole provider. A caller awaits a resolved song and then hands it
 * to the in-place fill, while ISRC lookups made elsewhere come in as a map and take the other
 * fill. Ratings are changed by song id with an optional ISRC.
 */
#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/isrc_song.h"

#include <QtCore/QHash>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::catalogue {

class SongProvider;

// What song blocs and song rows use of the song provider: resolving one
// song, filling songs in place and the personal ratings. The app passes the
// provider through SongProviderAccess; the component gallery a stand-in.
class SongAccess {
public:
    virtual ~SongAccess() = default;
    [[nodiscard]] virtual QCoro::Task<apple::SongPtr>
    refreshSongByCacheAsync(apple::SongPtr song) = 0;
    virtual void fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) = 0;
    // `results` is keyed by the normalised ISRC key, as LoadedSongEvent builds it, not by the ISRC
    // as delivered.
    virtual void fillCachedSong(const apple::SongPtr &song,
                                const QHash<QString, IsrcSong> &results) = 0;
    // The strings come by value so that the coroutine still owns them after its first suspension,
    // when the caller's arguments may be gone.
    [[nodiscard]] virtual QCoro::Task<void> setLikeAsync(QString id,
                                                         std::optional<QString> isrc) = 0;
    [[nodiscard]] virtual QCoro::Task<void> setDisLikeAsync(QString id,
                                                            std::optional<QString> isrc) = 0;
    [[nodiscard]] virtual QCoro::Task<void> deleteRatingAsync(QString id,
                                                              std::optional<QString> isrc) = 0;
};

// The song provider itself.
class SongProviderAccess final : public SongAccess {
public:
    explicit SongProviderAccess(SongProvider &provider) : provider_(provider) {}

    [[nodiscard]] QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override;
    void fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) override;
    void fillCachedSong(const apple::SongPtr &song,
                        const QHash<QString, IsrcSong> &results) override;
    [[nodiscard]] QCoro::Task<void> setLikeAsync(QString id, std::optional<QString> isrc) override;
    [[nodiscard]] QCoro::Task<void> setDisLikeAsync(QString id,
                                                    std::optional<QString> isrc) override;
    [[nodiscard]] QCoro::Task<void> deleteRatingAsync(QString id,
                                                      std::optional<QString> isrc) override;

private:
    // Not owned: the provider must outlive this adapter.
    SongProvider &provider_;
};

} // namespace lirva::app::catalogue
