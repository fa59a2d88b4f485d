#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/catalogue/kept_resources.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

// Catalogue playlists for six days, one row per storefront and playlist
// ("<storefront>.<id>"), each the playlist's full map with its tracks.
class PlaylistDetailRepository {
public:
    // The storefront the user browses: the one a lookup without a
    // storefront reads.
    using Storefront = std::function<QString()>;

    PlaylistDetailRepository(cache::DriftManager &cache, Storefront selectedStoreFront,
                             utils::Logger &logger);

    [[nodiscard]] static QString key(const QString &storeFront, const QString &id);

    // Starts the write and returns at once; a playlist without id is not
    // stored.
    void savePlaylistCacheAsync(const apple::Playlist &playlist, const QString &storeFront);
    // The same write, awaited (the batch stores before its next playlist).
    QCoro::Task<void> savePlaylistAsync(apple::Playlist playlist, QString storeFront);
    // The cached playlist or none; a row that cannot be read is logged and
    // none.
    QCoro::Task<std::optional<apple::Playlist>>
    getPlaylistCacheAsync(QString id, std::optional<QString> storeFront = std::nullopt);

    struct CacheLookup {
        std::vector<apple::Playlist> found;
        QSet<QString> missing;
    };
    // Every distinct id under the browsing storefront.
    QCoro::Task<CacheLookup> getFromCacheAsync(QStringList ids);

    [[nodiscard]] int writesInFlight() const { return *m_writes; }

    // The last playlists read or stored are also kept read, so that opening
    // one again does not parse its thousand songs once more.
    static constexpr std::size_t kRememberedPlaylists = 4;

private:
    QCoro::Task<void> writeAsync(QString key, apple::Json map);

    cache::DriftManager &m_cache;
    // Most recent first; each stands for its stored row, and goes with it.
    KeptResources<apple::Playlist, kRememberedPlaylists> m_remembered;
    Storefront m_selectedStoreFront;
    utils::Logger &m_logger;
    // Shared with the writes under way, which may outlive the repository.
    std::shared_ptr<int> m_writes = std::make_shared<int>(0);
};

} // namespace lirva::app::catalogue
