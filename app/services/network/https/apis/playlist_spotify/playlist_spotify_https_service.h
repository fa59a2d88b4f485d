#pragma once

#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_memory_cache.h"
#include "app/services/network/https/apis/playlist_spotify/spotify_playlist_status.h"
#include "app/services/network/https/base_https_service.h"
#include "utils/random_source.h"
#include "utils/shared_completion.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::services::network {

class PlaylistSpotifyRealtime;

// How a wait reaches the backend's realtime server.
struct PlaylistSpotifyRealtimeSetup {
    // A realtime token from the backend: the connection token without a
    // channel, the channel's subscription token with one; none when the
    // backend gives none. Unset: no realtime, the wait only polls.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> channel)> token;
    // The jitter of reconnects; the system's source when unset.
    std::shared_ptr<utils::RandomSource> random;
};

// The import of the streaming service's public playlists through the product
// backend. The backend fetches a playlist on the app's behalf; one it has not
// fetched yet is queued there, and the wait for it listens on the job's
// realtime channel and polls the job's status every second, for at most
// 90 seconds. Full playlists and card metadata are kept in memory for a day.
class PlaylistSpotifyHttpsService final : public BaseHttpsService {
public:
    static constexpr qint64 kWaitDeadlineMs = 90'000;
    static constexpr qint64 kPollIntervalMs = 1'000;
    static constexpr qint64 kReadinessTimeoutMs = 5'000;
    static constexpr qint64 kMetadataCacheEntries = 100;
    static constexpr qint64 kPlaylistCacheBytes = 209'715'200;

    PlaylistSpotifyHttpsService(std::shared_ptr<const ApiResolverService> resolver,
                                std::unique_ptr<HttpClient> client, QString tag,
                                utils::Logger &logger, PlaylistSpotifyRealtimeSetup realtime = {});
    ~PlaylistSpotifyHttpsService() override;

    // The imported playlist with its payload, waiting for a queued import;
    // none for an empty id, a failed import or after the deadline. HTTP
    // errors reach the caller.
    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>>
    getPlaylistSpotifyRequest(QString idOrLink);
    [[nodiscard]] QCoro::Task<std::optional<SpotifyPlaylistStatus>>
    getPlaylistStatusSpotifyRequest(QString idOrLink);
    // By normalised id. Each playlist is asked once; cached ones are not
    // asked again unless `force`. A playlist that comes back under another
    // "uri" is filed under that one.
    [[nodiscard]] QCoro::Task<std::map<QString, PlaylistSpotify>>
    getPlaylistsMetadataSpotifyRequest(bool force, QStringList idsOrLinks);

    // "ws://" or "wss://" + the realtime host + "/connection/websocket". The
    // host is the backend endpoint's property "realtimeHost", else its domain;
    // plain "ws://" only for a loopback host.
    [[nodiscard]] QUrl realtimeEndpoint() const;
    [[nodiscard]] Api api() const;

private:
    using StatusCompletion = utils::SharedCompletion<SpotifyPlaylistStatus>;

    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>> fetchPlaylist(QString id,
                                                                            bool refresh);
    [[nodiscard]] QCoro::Task<std::optional<SpotifyPlaylistStatus>> fetchStatus(QString id);
    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>> waitForQueuedPlaylist(QString id);
    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>>
    pollQueuedPlaylist(StatusCompletion status, QString id, qint64 deadlineMs);
    [[nodiscard]] QCoro::Task<std::shared_ptr<PlaylistSpotifyRealtime>>
    subscribePlaylistStatus(StatusCompletion status, QString id);

    utils::Logger *m_logger;
    PlaylistSpotifyRealtimeSetup m_realtime;
    PlaylistSpotifyMemoryCache m_metadataCache;
    PlaylistSpotifyMemoryCache m_playlistCache;
    // The waits under way, by number, ended as the service goes, and their
    // realtime sides, closed then.
    std::map<quint64, StatusCompletion> m_openWaits;
    quint64 m_nextWaitId = 1;
    std::vector<std::weak_ptr<PlaylistSpotifyRealtime>> m_openRealtime;
    // False once the service went: its waits hold it across their waits.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lirva::app::services::network
