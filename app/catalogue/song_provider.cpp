#include "app/catalogue/song_provider.h"

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"

namespace lirva::app::catalogue {

SongProvider::SongProvider(SongStore &store, SongRepository &repository,
                           const auth::AuthStoreReader &authStore,
                           services::network::CatalogAppleHttpsService &catalog, RatingDeps ratings,
                           utils::Logger &logger)
    : m_lookup(store, repository, authStore, catalog, logger)
    , m_library(store, logger)
    , m_ratings(store, repository, authStore, m_lookup, m_library, std::move(ratings), logger)
    , m_known(store) {
    // The ratings look songs up; every lookup fills the ratings in.
    m_lookup.attachRatings(m_ratings);
}

SongProvider::~SongProvider() = default;

// ---- Lookups and caches -------------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsByIdAsync(QStringList ids, std::optional<QString> storefront) {
    return m_lookup.getSongsByIdAsync(std::move(ids), std::move(storefront));
}

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsBySongIdAsync(std::vector<apple::SongPtr> songs) {
    return m_lookup.getSongsBySongIdAsync(std::move(songs));
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsByIdCacheOnlyAsync(QStringList ids) {
    return m_lookup.getSongsByIdCacheOnlyAsync(std::move(ids));
}

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsByIsrcAsync(QStringList isrcs, bool onlyCache, bool processRating) {
    return m_lookup.getSongsByIsrcAsync(std::move(isrcs), onlyCache, processRating);
}

QCoro::Task<std::vector<IsrcSong>> SongProvider::getIsrcResultsAsync(QStringList isrcs,
                                                                     bool onlyCache,
                                                                     bool processRating,
                                                                     SongLookupProgress progress) {
    return m_lookup.getIsrcResultsAsync(std::move(isrcs), onlyCache, processRating,
                                        std::move(progress));
}

QCoro::Task<apple::SongPtr> SongProvider::refreshSongByCacheAsync(apple::SongPtr song) {
    return m_lookup.refreshSongByCacheAsync(std::move(song));
}

QCoro::Task<apple::SongPtr> SongProvider::getSongByCacheAsync(apple::SongPtr song) {
    return m_lookup.getSongByCacheAsync(std::move(song));
}

void SongProvider::fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) {
    m_lookup.fillSong(song, resolved);
}

void SongProvider::fillCachedSong(const apple::SongPtr &song,
                                  const QHash<QString, IsrcSong> &results) {
    m_lookup.fillCachedSong(song, results);
}

// ---- Personal ratings -----------------------------------------------------------

std::optional<int> SongProvider::personalRating(const std::optional<QString> &isrc,
                                                const std::optional<QString> &id) {
    return m_ratings.personalRating(isrc, id);
}

QCoro::Task<void> SongProvider::setLikeAsync(QString id, std::optional<QString> isrc) {
    return m_ratings.setLikeAsync(std::move(id), std::move(isrc));
}

QCoro::Task<void> SongProvider::setDisLikeAsync(QString id, std::optional<QString> isrc) {
    return m_ratings.setDisLikeAsync(std::move(id), std::move(isrc));
}

QCoro::Task<void> SongProvider::deleteRatingAsync(QString id, std::optional<QString> isrc) {
    return m_ratings.deleteRatingAsync(std::move(id), std::move(isrc));
}

QCoro::Task<void> SongProvider::refreshSongRatingsAsync(std::vector<apple::SongPtr> songs) {
    return m_ratings.refreshSongRatingsAsync(std::move(songs));
}

QCoro::Task<void> SongProvider::setArtistRating(apple::SongPtr song, int value) {
    return m_ratings.setArtistRating(std::move(song), value);
}

int SongProvider::artistRating(const apple::SongPtr &song) const {
    return m_ratings.artistRating(song);
}

void SongProvider::updateArtist(const apple::SongPtr &song) {
    m_ratings.updateArtist(song);
}

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsWithRatingAsync(std::vector<apple::SongPtr> songs, bool onlyCache,
                                      SongLookupProgress progress) {
    return m_ratings.getSongsWithRatingAsync(std::move(songs), onlyCache, std::move(progress));
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsWithRatingAlbumAsync(apple::Album album) {
    return m_ratings.getSongsWithRatingAlbumAsync(std::move(album));
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsWithRatingPlAsync(apple::Playlist playlist) {
    return m_ratings.getSongsWithRatingPlAsync(std::move(playlist));
}

QCoro::Task<bool> SongProvider::sendRatingForLirva(QStringList isrcs, int value) {
    return m_ratings.sendRatingForLirva(std::move(isrcs), value);
}

// ---- Library ------------------------------------------------------------------------

const std::optional<QHash<QString, NativeSong>> &SongProvider::librarySong() {
    return m_library.librarySong();
}

QCoro::Task<void> SongProvider::loadLibrary() {
    return m_library.loadLibrary();
}

QCoro::Task<void> SongProvider::addSongToLibrary(QString id) {
    return m_library.addSongToLibrary(std::move(id));
}

} // namespace lirva::app::catalogue
