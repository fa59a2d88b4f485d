/*
 * Fetches playlists, their metadata and their status from the backend, and waits for a playlist
 * that the backend has only queued. A playlist request goes from the cache to the backend and,
 * when the answer has no payload, into a wait that polls the status while a websocket subscription
 * may report the end sooner. Both ways meet in one shared status completion, and without a
 * websocket the polling carries the wait alone. A wait's frames can outlive the service, so the
 * wait and its subscription setup hold the shared alive flag and check it where they would touch
 * members after a suspension.
 */
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"

#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_requests.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/realtime/realtime_client.h"
#include "utils/spawn.h"

#include <QtCore/QSet>

namespace lirva::app::services::network {

namespace {

namespace rt = realtime;

const QString kPlaylistSpotifyChannel = QStringLiteral("spotify:playlist:");
const QString kPlaylistSpotifyRealtimePath = QStringLiteral("/connection/websocket");
const QString kPlaylistSpotifyRequestKind = QStringLiteral("spotify.playlist");

using PlaylistSpotifyTokenSource = decltype(PlaylistSpotifyRealtimeSetup::token);

// An exception_ptr can only be inspected by throwing it again, hence the rethrow; something not
// derived from std::exception still gets a text for the log.
QString playlistSpotifyErrorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The realtime client's token callbacks take empty text for "none".
std::function<QCoro::Task<QString>()> playlistSpotifyRefresh(PlaylistSpotifyTokenSource source,
                                                             std::optional<QString> channel) {
    // The channel decides which token is asked for: the client passes none and gets the
    // connection's token, the subscription passes its channel name.
    return [source, channel]() -> QCoro::Task<QString> {
        std::optional<QString> token = co_await source(channel);
        co_return token.value_or(QString());
    };
}

} // namespace

struct PlaylistSpotifyClientDeleter {
    void operator()(realtime::RealtimeClient *client) const {
        // Later: disposal may run inside one of the client's own signals.
        client->deleteLater();
    }
};

// One wait's realtime side: the client, the job's channel subscription and
// the five listeners, disposed together.
class PlaylistSpotifyRealtime {
public:
    // Dropping the last owner closes the connection too, so a wait's frame that is destroyed early
    // leaves no client running.
    ~PlaylistSpotifyRealtime() { dispose(); }

    // May be called again: the second call finds the listeners disconnected and no client. The
    // wait, the service's destructor and this class's destructor can each reach it for the same
    // object.
    void dispose() {
        // The listeners go first, so that closing the connection below cannot report an error or
        // an event into a wait that is already ending.
        for (QMetaObject::Connection *listener :
             {&publication, &subscribed, &subscriptionError, &connected, &clientError}) {
            QObject::disconnect(*listener);
        }
        if (client) {
            // The QPointer is null before the channel was subscribed and also after the
            // subscription object was destroyed, so neither case reaches the client.
            if (subscription) {
                client->removeSubscription(subscription);
            }
            client->disconnectFromServer();
            client.reset();
        }
    }

    std::unique_ptr<realtime::RealtimeClient, PlaylistSpotifyClientDeleter> client;
    QPointer<realtime::RealtimeSubscription> subscription;
    QMetaObject::Connection connected;
    QMetaObject::Connection clientError;
    QMetaObject::Connection publication;
    QMetaObject::Connection subscribed;
    QMetaObject::Connection subscriptionError;
};

namespace {

// Lets through only a final status of this job. Everything else is dropped without completing the
// wait, which then goes on polling.
void playlistSpotifyOnPublication(utils::SharedCompletion<SpotifyPlaylistStatus> status,
                                  const QString &playlistId,
                                  const rt::RealtimePublicationEvent &event) {
    const std::optional<SpotifyPlaylistStatus> published =
        spotifyPlaylistStatusFromPublication(event.data);
    if (!published || published->playlistId != playlistId) {
        return;
    }
    // An empty request kind is accepted, so only a publication that names a different kind is
    // ignored.
    if (!published->requestKind.isEmpty() &&
        published->requestKind != kPlaylistSpotifyRequestKind) {
        return;
    }
    // An intermediate status must not complete the shared completion, since that would use up its
    // one result before the job has ended.
    if (published->isCompleted() || published->isFailed()) {
        status.complete(*published);
    }
}

// Runs on every connected event: subscribes the job's channel. After a
// reconnection the client already holds the subscription, which then
// resubscribes on its own; creating it again only logs the warning.
QCoro::Task<void> playlistSpotifyOnConnected(std::weak_ptr<PlaylistSpotifyRealtime> weak,
                                             PlaylistSpotifyTokenSource tokens, QString channel,
                                             QString playlistId,
                                             utils::SharedCompletion<bool> readiness,
                                             utils::SharedCompletion<SpotifyPlaylistStatus> status,
                                             utils::Logger *logger, QString tag) {
    // This coroutine is spawned and has no awaiter, so a failure has to end here, as a log line
    // and a negative readiness.
    std::exception_ptr failure;
    try {
        std::optional<QString> token = co_await tokens(channel);
        // Locked only after the token has arrived: the wait may have been disposed meanwhile, and
        // the weak pointer does not keep it open during the request.
        const std::shared_ptr<PlaylistSpotifyRealtime> realtime = weak.lock();
        if (!realtime || !realtime->client) {
            co_return;
        }
        if (!token || token->isEmpty()) {
            // Ends the readiness wait at once instead of letting it run into its timeout; the
            // caller then disposes the client and falls back to polling.
            readiness.complete(false);
            co_return;
        }
        rt::RealtimeSubscriptionOptions options;
        options.token = *token;
        options.getToken = playlistSpotifyRefresh(tokens, channel);
        // No position or recovery is asked for, because a publication missed during a
        // disconnection is made up for by the next status poll.
        options.positioned = false;
        options.recoverable = false;
        options.joinLeave = false;
        options.minResubscribeDelayMs = 500;
        options.maxResubscribeDelayMs = 20'000;
        rt::RealtimeSubscription *subscription =
            realtime->client->newSubscription(channel, options);
        // Reached only with a new subscription. When creation throws after a reconnection, the
        // pointer and the three listeners of the first one stay as they are.
        realtime->subscription = subscription;
        realtime->publication =
            QObject::connect(subscription, &rt::RealtimeSubscription::publication, subscription,
                             [status, playlistId](const rt::RealtimePublicationEvent &event) {
                                 playlistSpotifyOnPublication(status, playlistId, event);
                             });
        realtime->subscribed = QObject::connect(
            subscription, &rt::RealtimeSubscription::subscribed, subscription,
            [readiness](const rt::RealtimeSubscribedEvent &) mutable { readiness.complete(true); });
        realtime->subscriptionError = QObject::connect(
            subscription, &rt::RealtimeSubscription::errorOccurred, subscription,
            [readiness](const rt::RealtimeError &) mutable { readiness.complete(false); });
        // Comes after the three listeners are connected, so that neither the subscribed event nor
        // an early error can be missed.
        subscription->subscribe();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logger->w(QStringLiteral("Failed to subscribe Spotify playlist status websocket: ") +
                      playlistSpotifyErrorText(failure),
                  tag);
        readiness.complete(false);
    }
}

} // namespace

// The parameter named client is moved from in the base initialiser, so the caches take the
// scheduler through this->client(), the base class's accessor. The metadata cache is limited by
// its number of entries, the playlist cache by bytes.
PlaylistSpotifyHttpsService::PlaylistSpotifyHttpsService(
    std::shared_ptr<const ApiResolverService> resolver, std::unique_ptr<HttpClient> client,
    QString tag, utils::Logger &logger, PlaylistSpotifyRealtimeSetup realtime)
    : BaseHttpsService(std::move(resolver), std::move(client), std::move(tag), logger)
    , m_logger(&logger)
    , m_realtime(std::move(realtime))
    , m_metadataCache(this->client().scheduler(), kMetadataCacheEntries, std::nullopt)
    , m_playlistCache(this->client().scheduler(), std::nullopt, kPlaylistCacheBytes) {
    // A setup without a random source gets the system's, since building a realtime client
    // dereferences the pointer.
    if (!m_realtime.random) {
        m_realtime.random = std::make_shared<utils::SystemRandomSource>();
    }
}

// The waits under way end here as cancelled, while the members they read
// still stand; a frame that resumes later finds the service gone and touches
// nothing of it. A wait still listening closes its realtime client: nothing
// reads its publications any more, and it would go on reconnecting.
PlaylistSpotifyHttpsService::~PlaylistSpotifyHttpsService() {
    *m_alive = false;
    // The map is emptied before any wait is failed. A frame that resumes inside fail() sees the
    // cleared alive flag and leaves its own entry alone, so nothing changes the map during the
    // loop.
    std::map<quint64, StatusCompletion> waits;
    waits.swap(m_openWaits);
    for (auto &[waitId, status] : waits) {
        status.fail(std::make_exception_ptr(RequestCanceledException(nullptr, QString())));
    }
    // Entries whose wait has already ended have expired and are skipped. Disposing the others does
    // not free them, because their frames still share ownership.
    for (const std::weak_ptr<PlaylistSpotifyRealtime> &open : m_openRealtime) {
        if (const std::shared_ptr<PlaylistSpotifyRealtime> realtime = open.lock()) {
            realtime->dispose();
        }
    }
}

Api PlaylistSpotifyHttpsService::api() const {
    // Registered with the backend's resolver, so a missing one is a
    // programming error.
    return getApi(ApiPath::playlists).value();
}

// The backend's "realtimeHost" property wins over its domain. Either text is put between scheme
// and path as it is, so it may carry a port but no scheme of its own.
QUrl PlaylistSpotifyHttpsService::realtimeEndpoint() const {
    const base::config::ApiBase base = api().base();
    QString host = base.properties.value(QStringLiteral("realtimeHost"));
    if (host.isEmpty()) {
        host = base.domain;
    }
    // Plain only to this machine (the test and local fake servers): nothing
    // leaves it unencrypted.
    const QString scheme = base::config::ApiBase::isLoopbackHost(host) ? QStringLiteral("ws://")
                                                                       : QStringLiteral("wss://");
    // Strict mode makes a malformed host give an invalid URL instead of a silently repaired one.
    return QUrl(scheme + host + kPlaylistSpotifyRealtimePath, QUrl::StrictMode);
}

// The answer comes back with or without payload; the callers tell a queued playlist apart with
// hasPayload(). The refresh flag is set only by the poll, after the job is reported as completed.
QCoro::Task<std::optional<PlaylistSpotify>>
PlaylistSpotifyHttpsService::fetchPlaylist(QString id, bool refresh) {
    std::shared_ptr<const HttpsRequest<std::optional<PlaylistSpotify>>> request =
        std::make_shared<const GetPlaylistSpotifyRequest>(api(), id, refresh);
    std::optional<PlaylistSpotify> playlist =
        co_await invokeSingleResponse<std::optional<PlaylistSpotify>>(request);
    co_return playlist;
}

QCoro::Task<std::optional<SpotifyPlaylistStatus>>
PlaylistSpotifyHttpsService::fetchStatus(QString id) {
    std::shared_ptr<const HttpsRequest<std::optional<SpotifyPlaylistStatus>>> request =
        std::make_shared<const GetPlaylistStatusSpotifyRequest>(api(), id);
    std::optional<SpotifyPlaylistStatus> status =
        co_await invokeSingleResponse<std::optional<SpotifyPlaylistStatus>>(request);
    co_return status;
}

QCoro::Task<std::optional<PlaylistSpotify>>
PlaylistSpotifyHttpsService::getPlaylistSpotifyRequest(QString idOrLink) {
    const std::optional<QString> id = normalizeSpotifyPlaylistId(idOrLink);
    // An empty id ("spotify:playlist:" alone) names no playlist either.
    if (!id || id->isEmpty()) {
        co_return std::nullopt;
    }
    // The key is the bare id, so a link and an id for the same playlist share one entry.
    if (std::optional<PlaylistSpotify> cached = m_playlistCache.get(*id)) {
        co_return cached;
    }
    std::optional<PlaylistSpotify> playlist = co_await fetchPlaylist(*id, false);
    // Only a playlist with payload is cached. Caching a queued answer would make later calls
    // return it without ever waiting for the real one.
    if (playlist && playlist->hasPayload()) {
        m_playlistCache.set(*id, *playlist);
        co_return playlist;
    }
    // An absent answer lands here too, not only a queued one; the first status then decides
    // whether waiting is worthwhile.
    std::optional<PlaylistSpotify> waited = co_await waitForQueuedPlaylist(*id);
    co_return waited;
}

// A single status request that neither reads nor fills the two caches of this class; none means an
// unusable id or an absent answer.
QCoro::Task<std::optional<SpotifyPlaylistStatus>>
PlaylistSpotifyHttpsService::getPlaylistStatusSpotifyRequest(QString idOrLink) {
    const std::optional<QString> id = normalizeSpotifyPlaylistId(idOrLink);
    if (!id || id->isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<SpotifyPlaylistStatus> status = co_await fetchStatus(*id);
    co_return status;
}

// Answers from the cache where it may and asks for the rest in one request. For a, a link to a,
// and b, with a cached and force off, the list becomes a, b and only b is requested.
QCoro::Task<std::map<QString, PlaylistSpotify>>
PlaylistSpotifyHttpsService::getPlaylistsMetadataSpotifyRequest(bool force,
                                                                QStringList idsOrLinks) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString &each : idsOrLinks) {
        const std::optional<QString> id = normalizeSpotifyPlaylistId(each);
        // Duplicates are found after normalising, so two spellings of one playlist do not make it
        // appear twice in the request.
        if (!id || id->isEmpty() || seen.contains(*id)) {
            continue;
        }
        seen.insert(*id);
        ids.push_back(*id);
    }
    std::map<QString, PlaylistSpotify> result;
    if (ids.isEmpty()) {
        co_return result;
    }
    QStringList toFetch;
    for (const QString &id : ids) {
        // Force skips only the lookup; the fresh answers still replace the cached entries below.
        if (!force) {
            if (std::optional<PlaylistSpotify> cached = m_metadataCache.get(id)) {
                result.insert_or_assign(id, *std::move(cached));
                continue;
            }
        }
        toFetch.push_back(id);
    }
    if (!toFetch.isEmpty()) {
        std::shared_ptr<const HttpsRequest<PlaylistSpotify>> request =
            std::make_shared<const GetPlaylistsMetadataSpotifyRequest>(api(), toFetch);
        const std::vector<PlaylistSpotify> answer =
            co_await invokeMultiResponse<PlaylistSpotify>(request);
        for (const PlaylistSpotify &playlist : answer) {
            // Answers are matched by the id in their own "uri", not by their position. A playlist
            // the backend leaves out, or sends without "uri", is therefore missing from the result
            // rather than present and empty.
            const std::optional<QString> id = normalizeSpotifyPlaylistId(playlist.uri);
            if (!id || id->isEmpty()) {
                continue;
            }
            m_metadataCache.set(*id, playlist);
            result.insert_or_assign(*id, playlist);
        }
    }
    co_return result;
}

// Runs one wait from registration to cleanup. None means that the deadline passed, the job failed
// or no status came; a failed request or the end of the service arrives as an exception.
QCoro::Task<std::optional<PlaylistSpotify>>
PlaylistSpotifyHttpsService::waitForQueuedPlaylist(QString id) {
    // A copy in the frame, so the flag can still be read when the service itself is gone.
    const std::shared_ptr<const bool> alive = m_alive;
    // Taken before the websocket is set up, so a slow connection uses up the same time budget as
    // the polling.
    const qint64 deadlineMs = client().scheduler().monotonicMs() + kWaitDeadlineMs;
    StatusCompletion status;
    const quint64 waitId = m_nextWaitId++;
    // Registered before the first suspension, so that the destructor can cancel this wait wherever
    // it stands.
    m_openWaits.emplace(waitId, status);
    std::shared_ptr<PlaylistSpotifyRealtime> realtime =
        co_await subscribePlaylistStatus(status, id);
    std::optional<PlaylistSpotify> result;
    std::exception_ptr failure;
    if (*alive) {
        try {
            result = co_await pollQueuedPlaylist(status, id, deadlineMs);
        } catch (...) {
            // Kept rather than passed on directly, so that the cleanup below runs the same way for
            // a result and for a failure.
            failure = std::current_exception();
        }
    } else {
        failure = std::make_exception_ptr(RequestCanceledException(nullptr, QString()));
    }
    // Before anything reaches the caller, also a failed status request.
    if (realtime) {
        realtime->dispose();
    }
    // The map is a member and goes away with the service, whose destructor has already taken this
    // entry out.
    if (*alive) {
        m_openWaits.erase(waitId);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return result;
}

// Each round waits for a pushed status up to the poll interval and, if none came, asks the
// backend. A cancellation by the destructor leaves waitAsync as an exception and passes through,
// since only the timeout is caught.
QCoro::Task<std::optional<PlaylistSpotify>>
PlaylistSpotifyHttpsService::pollQueuedPlaylist(StatusCompletion status, QString id,
                                                qint64 deadlineMs) {
    utils::Scheduler &scheduler = client().scheduler();
    while (true) {
        // Checked only at the start of a round, so the last round may end somewhat after the
        // deadline.
        if (scheduler.monotonicMs() >= deadlineMs) {
            co_return std::nullopt;
        }
        std::optional<SpotifyPlaylistStatus> current;
        bool ticked = false;
        try {
            current = co_await status.waitAsync(&scheduler, kPollIntervalMs);
        } catch (const utils::TimeoutError &) {
            // Only noted here, because co_await is not allowed inside a catch handler.
            ticked = true;
        }
        if (ticked) {
            // This also finds a job that ended before the channel was subscribed and whose
            // publication nobody received.
            current = co_await fetchStatus(id);
        }
        if (!current || current->isFailed()) {
            co_return std::nullopt;
        }
        // Only a polled status can still be unfinished, as publications are filtered down to final
        // ones. The next waitAsync spaces the polls.
        if (!current->isCompleted()) {
            continue;
        }
        // Fresh: the answer without payload may sit in the response cache.
        std::optional<PlaylistSpotify> playlist = co_await fetchPlaylist(id, true);
        if (playlist && playlist->hasPayload()) {
            m_playlistCache.set(id, *playlist);
            co_return playlist;
        }
        // The status says completed but the playlist has no payload yet. A completion filled by a
        // publication answers at once in the next round, so without this pause the loop would send
        // one request after another.
        co_await scheduler.sleepAsync(kPollIntervalMs);
    }
}

// Sets up the websocket side and returns it only once the channel is subscribed. Null is a normal
// outcome, not an error: the caller then relies on polling. The caller owns the result and must
// keep it while it polls, as releasing it closes the connection.
QCoro::Task<std::shared_ptr<PlaylistSpotifyRealtime>>
PlaylistSpotifyHttpsService::subscribePlaylistStatus(StatusCompletion status, QString id) {
    if (!m_realtime.token) {
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }
    const QString channel = kPlaylistSpotifyChannel + id;
    const PlaylistSpotifyTokenSource tokens = m_realtime.token;
    utils::Scheduler &scheduler = client().scheduler();
    const QString warning = QStringLiteral("Failed to connect Spotify playlist status websocket: ");
    const std::shared_ptr<const bool> alive = m_alive;

    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await tokens(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before the logger and tag() are used, since the service may have been destroyed
    // during the token request.
    if (!*alive) {
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }
    if (failure) {
        m_logger->w(warning + playlistSpotifyErrorText(failure), tag());
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }
    if (!token || token->isEmpty()) {
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }

    rt::RealtimeClientOptions options;
    options.endpoint = realtimeEndpoint();
    options.token = *token;
    options.getToken = playlistSpotifyRefresh(tokens, std::nullopt);
    options.timeoutMs = 10'000;
    options.minReconnectDelayMs = 500;
    options.maxReconnectDelayMs = 20'000;
    options.maxServerPingDelayMs = 10'000;

    auto realtime = std::make_shared<PlaylistSpotifyRealtime>();
    utils::SharedCompletion<bool> readiness;
    try {
        realtime->client.reset(new rt::RealtimeClient(options, scheduler, *m_realtime.random));
        rt::RealtimeClient *client = realtime->client.get();
        // The client draws its reconnect jitter from the service's source
        // by reference, and may outlive the service: a wait's frame holds it,
        // and its disposal is deferred. The source goes with the client.
        QObject::connect(client, &QObject::destroyed, client, [keep = m_realtime.random]() {});
        // Drops the records of ended waits whenever a new one starts, which keeps the list from
        // growing with each wait.
        std::erase_if(m_openRealtime, [](const std::weak_ptr<PlaylistSpotifyRealtime> &open) {
            return open.expired();
        });
        m_openRealtime.push_back(realtime);
        // The listener must not own the object: it is stored in the client, which that object
        // owns, and a strong pointer would keep both alive in a circle.
        const std::weak_ptr<PlaylistSpotifyRealtime> weak = realtime;
        utils::Logger *logger = m_logger;
        const QString logTag = tag();
        realtime->connected =
            QObject::connect(client, &rt::RealtimeClient::connected, client,
                             [weak, tokens, channel, id, readiness, status, logger,
                              logTag](const rt::RealtimeConnectedEvent &) {
                                 utils::spawn(playlistSpotifyOnConnected(
                                     weak, tokens, channel, id, readiness, status, logger, logTag));
                             });
        // An error before the subscription stands, such as a refused connection, ends the
        // readiness wait without using up its timeout.
        realtime->clientError = QObject::connect(
            client, &rt::RealtimeClient::errorOccurred, client,
            [readiness](const rt::RealtimeError &) mutable { readiness.complete(false); });
        // Started after the listeners are in place, so the connected event that triggers the
        // subscription cannot be lost.
        client->connectToServer();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_logger->w(warning + playlistSpotifyErrorText(failure), tag());
        realtime->dispose();
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }

    bool ready = false;
    try {
        // The service may be destroyed during this wait, so the code after it works on the frame's
        // own variables and on no member.
        ready = co_await readiness.waitAsync(&scheduler, kReadinessTimeoutMs);
    } catch (const utils::TimeoutError &) {
        ready = false;
    }
    if (!ready) {
        // Closes a half-open connection; otherwise it would keep trying to reconnect beside the
        // polling.
        realtime->dispose();
        co_return std::shared_ptr<PlaylistSpotifyRealtime>();
    }
    co_return realtime;
}

} // namespace lirva::app::services::network
