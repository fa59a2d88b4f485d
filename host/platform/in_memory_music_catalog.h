#pragma once

#include "host/platform/music_service.h"
#include "host/platform/player_error.h"

#include <QtCore/QHash>

namespace lirva::host::platform {

// A catalogue and library held in memory: the offline catalogue of this
// platform until a music-service client is plugged in, and the fixture of
// tests. Requests answer on the next turn of the loop, like a service would.
class InMemoryMusicCatalog final
    : public MusicCatalog
    , public MusicLibrary {
public:
    InMemoryMusicCatalog() = default;

    void addSong(Song song);
    void addStation(Station station);
    void addLibrarySong(Song song);
    // The next `count` requests (catalogue or library) fail with `error`.
    void failNextRequests(int count, PlayerError error);

    // Every catalogue song request made, in order, with its ids.
    [[nodiscard]] const QList<QStringList> &songRequests() const { return m_songRequests; }

    [[nodiscard]] QCoro::Task<QList<Song>> songsAsync(QStringList ids) override;
    [[nodiscard]] QCoro::Task<std::optional<Station>> stationAsync(QString id,
                                                                   QString storefront) override;
    [[nodiscard]] QCoro::Task<QList<Song>> songsAsync(int limit) override;

private:
    void throwIfFailing();

    QHash<QString, Song> m_songs;
    QHash<QString, Station> m_stations;
    QList<Song> m_library;
    QList<QStringList> m_songRequests;
    int m_failuresLeft = 0;
    std::optional<PlayerError> m_failure;
};

} // namespace lirva::host::platform
