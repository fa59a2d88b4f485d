// SongProvider: the artist of a song, songs with their ratings for lists,
// albums and playlists, and the library songs.
#include "app/catalogue/song_provider.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/song_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <exception>

namespace lirva::app::catalogue {
namespace {

const QString kSongProviderLibraryTag = QStringLiteral("SongProvider");

} // namespace

// A missing song and a missing artist provider both read as 0, so a caller cannot tell them apart
// from an artist whose stored rating is 0.
int SongProvider::artistRating(const apple::SongPtr &song) const {
    if (!song || m_ratings.artists == nullptr) {
        return 0;
    }
    return m_ratings.artists->getRating(song->artistId());
}

QCoro::Task<void> SongProvider::setArtistRating(apple::SongPtr song, int value) {
    if (!song || m_ratings.artists == nullptr) {
        co_return;
    }
    const std::optional<QString> artistId = song->artistId();
    const int current = m_ratings.artists->getRating(artistId);
    // Giving the value the artist already has takes it back: with a current rating of 1, a value
    // of 1 writes 0, while -1 writes -1.
    co_await m_ratings.artists->setRatingAsync(artistId, current == value ? 0 : value);
    updateArtist(song);
}

void SongProvider::updateArtist(const apple::SongPtr &song) {
    if (!song) {
        return;
    }
    emit m_store.artistRating(
        UpdateRatingSong{song->id, static_cast<int>(song->rating().value_or(0)), song->isrcKey(),
                         m_authStore.storeFront(), song->artistId()});
}

// Gathers the keys of all songs, makes one lookup for them and matches the answers back by key.
// The list comes back with its order and length unchanged, null entries included.
QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::fillSourceSongsAsync(std::vector<apple::SongPtr> songs, bool onlyCache) {
    QStringList isrcs;
    for (const apple::SongPtr &song : songs) {
        if (song) {
            if (const std::optional<QString> key = song->isrcKey()) {
                isrcs.push_back(*key);
            }
        }
    }
    std::vector<IsrcSong> results = co_await getIsrcResultsAsync(isrcs, onlyCache, true);
    QHash<QString, IsrcSong> byKey;
    for (const IsrcSong &result : results) {
        // Keys that were looked up without finding a song stay out of the map, so for them
        // fillCachedSong is given no entry.
        if (result.song) {
            byKey.insert(result.isrc, result);
        }
    }
    for (const apple::SongPtr &song : songs) {
        fillCachedSong(song, byKey);
    }
    co_return songs;
}

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsWithRatingAsync(std::vector<apple::SongPtr> songs, bool onlyCache) {
    co_return co_await fillSourceSongsAsync(std::move(songs), onlyCache);
}

// No value means that the album came without its tracks; an album with an empty track list gives
// an empty list instead.
QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsWithRatingAlbumAsync(apple::Album album) {
    if (!album.relationships || !album.relationships->tracks ||
        !album.relationships->tracks->data) {
        co_return std::nullopt;
    }
    std::vector<apple::SongPtr> tracks = *album.relationships->tracks->data;
    co_return co_await fillSourceSongsAsync(std::move(tracks), false);
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsWithRatingPlAsync(apple::Playlist playlist) {
    // A playlist read without its tracks (a list entry) has nothing to fill.
    if (!playlist.relationships || !playlist.relationships->tracks ||
        !playlist.relationships->tracks->data) {
        co_return std::nullopt;
    }
    std::vector<apple::SongPtr> tracks = *playlist.relationships->tracks->data;
    co_return co_await fillSourceSongsAsync(std::move(tracks), false);
}

// A QCoro task starts running when it is called, and loadLibrary never waits, so the set is
// already filled when the first call returns it.
const std::optional<QSet<QString>> &SongProvider::librarySong() {
    if (!m_libraryLoaded) {
        utils::spawn(loadLibrary());
    }
    return m_librarySongs;
}

QCoro::Task<void> SongProvider::loadLibrary() {
    m_libraryLoaded = true;
    // The system's library is out of this app's reach here: it starts
    // empty, and the songs liked in this run join it.
    m_librarySongs = QSet<QString>();
    co_return;
}

QCoro::Task<void> SongProvider::addSongToLibrary(QString id) {
    m_logger.i(QStringLiteral("addSongToLibrary"), kSongProviderLibraryTag);
    m_logger.i(QStringLiteral("addSongToLibrary ") + id, kSongProviderLibraryTag);
    // Loading has to come before the insert: loadLibrary replaces the set with an empty one, so a
    // load made afterwards would drop the id again.
    if (!m_libraryLoaded) {
        co_await loadLibrary();
    }
    if (m_librarySongs) {
        m_librarySongs->insert(id);
        // The signal goes out even if the id was in the set before.
        emit m_store.library(id);
    }
}

// Runs without a caller that awaits it, so a standard exception is logged here instead of passed
// on, and the counter is lowered on that path too.
QCoro::Task<void> SongProvider::addSongToLibraryDetached(QString id) {
    ++m_detachedRatingWork;
    try {
        co_await addSongToLibrary(std::move(id));
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kSongProviderLibraryTag);
    }
    --m_detachedRatingWork;
}

} // namespace lirva::app::catalogue
