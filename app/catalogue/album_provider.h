#pragma once

#include "app/apple/album/album.h"
#include "app/apple/song/song.h"
#include "app/auth/common/auth_fwd.h"
#include "app/services/network/https/apis/https_apis_fwd.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

class AlbumRepository;

// One album looked up for its page: the album, or why there is none. A
// failure is a request that could not be answered (no network, a server
// error, a time-out); an album the catalogue does not know has none.
struct AlbumLookup {
    std::optional<apple::Album> album;
    std::exception_ptr failure;
};

// Albums for the whole app: one for the album page, with a second try in
// the user's own storefront, and batches by id for collections, recents and
// the release feed; each through the week-long album cache per storefront.
class AlbumProvider {
public:
    static constexpr int kBatchSize = 35;

    // Fills the album's tracks in place with the catalogue songs and the
    // user's ratings (the song provider's album lookup).
    using TrackLookup =
        std::function<QCoro::Task<std::optional<std::vector<apple::SongPtr>>>(apple::Album)>;

    AlbumProvider(AlbumRepository &repository, services::network::CatalogAppleHttpsService &catalog,
                  const auth::AuthStoreReader &authStore, utils::Logger &logger,
                  TrackLookup trackLookup = {});

    // One album: from the cache unless `useCache` is false, else the
    // catalogue. Without a storefront it loads in the browsing storefront
    // and, when that is not the user's own and has no such album, once more
    // in the user's own; the album found is cached under the browsing
    // storefront too.
    QCoro::Task<std::optional<apple::Album>>
    fetchAlbumStateAsync(QString id, std::optional<QString> storeFront = std::nullopt,
                         bool useCache = true);
    // The same, telling a catalogue that could not be reached from an album
    // it does not know, so the album page can offer a retry rather than say
    // "not found".
    QCoro::Task<AlbumLookup> lookUpAlbumAsync(QString id,
                                              std::optional<QString> storeFront = std::nullopt,
                                              bool useCache = true);
    // Albums in the order of `ids` (each id once); ids the catalogue does
    // not answer are left out and marked "null" in the cache. Missing ids
    // are asked for 35 at a time, one request after another.
    QCoro::Task<std::vector<apple::Album>>
    getAlbumsByIdAsync(QStringList ids, std::optional<QString> storeFront = std::nullopt,
                       bool useCache = true);
    // The album's tracks, filled in place with catalogue data and ratings.
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    fetchSongAsync(std::optional<apple::Album> album);

private:
    QCoro::Task<AlbumLookup> fetchOnceAsync(QString id, QString storeFront, bool useCache);
    QCoro::Task<std::vector<apple::Album>> getAlbumsIdsAsync(QString ids, QString storeFront);

    AlbumRepository &m_repository;
    services::network::CatalogAppleHttpsService &m_catalog;
    const auth::AuthStoreReader &m_authStore;
    utils::Logger &m_logger;
    TrackLookup m_trackLookup;
};

} // namespace lirva::app::catalogue
