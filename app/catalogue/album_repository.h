#pragma once

#include "app/apple/album/album.h"
#include "app/catalogue/kept_resources.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

// Fetched albums for a week, one row per storefront and album
// ("<storefront>.<id>"); the text "null" marks an id the catalogue did not
// answer, which reads as no value. The last albums read or stored are also
// kept parsed, so that going back to an album does not parse it again.
class AlbumRepository {
public:
    AlbumRepository(cache::DriftManager &cache, utils::Logger &logger);

    [[nodiscard]] static QString key(const QString &storeFront, const QString &id);

    QCoro::Task<bool> containsCache(QString key);
    // The album under `key` read in `storeFront`; none when there is none.
    // Throws when the row cannot be read.
    QCoro::Task<std::optional<apple::Album>> getAlbumCacheAsync(QString key, QString storeFront);
    // Several keys in one read, in their order; a row that cannot be read is
    // logged and is none.
    QCoro::Task<std::vector<std::optional<apple::Album>>> getAlbumsCacheAsync(QStringList keys,
                                                                              QString storeFront);
    // Starts the write and returns at once; a failed write is logged.
    void saveAlbumCache(const apple::Album &album, const QString &storeFront);
    QCoro::Task<void> saveEmptyAlbumCache(QString id, QString storeFront);
    [[nodiscard]] int writesInFlight() const { return *m_writes; }

    static constexpr std::size_t kKeptAlbums = 4;

private:
    QCoro::Task<void> writeAsync(QString key, apple::Json map);

    cache::DriftManager &m_cache;
    utils::Logger &m_logger;
    using Kept = KeptResources<apple::Album, kKeptAlbums>;

    // Most recent first; each stands for its stored row, and goes with it.
    // The reads under way hold it weakly: they may outlive the repository.
    std::shared_ptr<Kept> m_kept = std::make_shared<Kept>();
    // Shared with the writes under way, which may outlive the repository.
    std::shared_ptr<int> m_writes = std::make_shared<int>(0);
};

} // namespace lirva::app::catalogue
