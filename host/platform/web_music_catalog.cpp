/*
 * Fetches songs and stations of the music catalogue through the shared web API object and decodes
 * the answers. Song ids are filtered, then requested in batches one after another, with a
 * scheduler wait before a batch is retried. A station is looked for in the account's storefront
 * and then in the one the caller names. Failed requests travel as PlayerError carrying the HTTP
 * status; only the first station lookup has its error swallowed.
 */
#include "host/platform/web_music_catalog.h"

#include "host/platform/music_user_settings.h"
#include "host/platform/music_web_resources.h"
#include "host/platform/player_error.h"
#include "utils/scheduler.h"

#include <QtCore/QSet>

#include <algorithm>

namespace lirva::host::platform {

namespace {

PlayerError statusError(int status) {
    return {QString::fromLatin1(music_web_error::kDomain), status,
            QStringLiteral("The music service answered with status %1.").arg(status)};
}

// The attributes the host reads of a song, asked for by name so that the
// answer carries the preview clips the player plays and little else. A new
// reading in decodeSongsResponse needs its attribute here too.
constexpr auto kSongFields =
    "name,artistName,albumName,isrc,durationInMillis,playParams,artwork,previews";

// Encodes "/" as well, so a value stays a single path segment: "a/b" becomes "a%2Fb".
QString segment(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The user's storefront, which the catalogue requests need.
QString userStorefront(const MusicWebApi &api) {
    const auto credentials = api.credentials();
    if (!credentials) {
        throw PlayerError(QString::fromLatin1(music_web_error::kDomain),
                          music_web_error::kNotSignedIn,
                          QStringLiteral("Not signed in to the music service."));
    }
    // Shares the code of a missing sign-in, so only the message tells the two apart.
    if (!credentials->storefront || !isStorefrontCode(*credentials->storefront)) {
        throw PlayerError(QString::fromLatin1(music_web_error::kDomain),
                          music_web_error::kNotSignedIn,
                          QStringLiteral("The storefront of the music-service account is not "
                                         "known."));
    }
    return credentials->storefront->toLower();
}

} // namespace

WebMusicCatalog::WebMusicCatalog(MusicWebApi &api, utils::Scheduler &scheduler)
    : m_api(api), m_scheduler(scheduler) {}

QCoro::Task<QList<Song>> WebMusicCatalog::songsAsync(QStringList ids) {
    QStringList valid;
    QSet<QString> seen;
    for (const QString &id : ids) {
        // The first occurrence keeps its place: valid ids A, B, A are requested as A, B.
        if (isCatalogSongId(id) && !seen.contains(id)) {
            seen.insert(id);
            valid << id;
        }
    }
    QList<Song> songs;
    if (valid.isEmpty()) {
        co_return songs;
    }
    // Read after the empty check, so a list without valid ids gives an empty result even when
    // nobody is signed in.
    const QString storefront = userStorefront(m_api);
    // 60 ids go out as 25, 25 and 10, since mid() stops at the end of the list. A batch that
    // throws loses the songs gathered before it.
    for (qsizetype start = 0; start < valid.size(); start += kSongBatch) {
        const QStringList batch = valid.mid(start, kSongBatch);
        const QList<Song> answered = co_await songBatchAsync(storefront, batch);
        // Only what was asked for: an answer may not add songs of its own.
        for (const Song &song : answered) {
            // Removing the id admits each song once, even if the answer repeats it. Ids left
            // unanswered are simply absent from the result, so it can be shorter than the request.
            if (seen.remove(song.id)) {
                songs.append(song);
            }
        }
    }
    co_return songs;
}

QCoro::Task<QList<Song>> WebMusicCatalog::songBatchAsync(QString storefront, QStringList ids) {
    const QString path = QStringLiteral("/v1/catalog/%1/songs").arg(segment(storefront));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), ids.join(u','));
    query.addQueryItem(QStringLiteral("fields[songs]"), QString::fromLatin1(kSongFields));
    MusicWebResponse response = co_await m_api.getAsync(path, query);
    const bool retryable = response.status == 429 || response.status >= 500;
    if (retryable) {
        // Only a 429 heeds the service's wait: 120000 ms is cut to 30000, and none given means
        // 1000. A 5xx waits 1000 ms whatever the answer asks.
        const qint64 wait = response.status == 429
                                ? std::clamp<qint64>(response.retryAfterMs.value_or(kServerRetryMs),
                                                     0, kMaxRetryAfterMs)
                                : kServerRetryMs;
        co_await m_scheduler.sleepAsync(wait);
        response = co_await m_api.getAsync(path, query);
    }
    if (!response.isSuccess()) {
        throw statusError(response.status);
    }
    co_return decodeSongsResponse(response.body);
}

QCoro::Task<std::optional<Station>> WebMusicCatalog::stationAsync(QString id, QString storefront) {
    if (!isCatalogStationId(id)) {
        co_return std::nullopt;
    }
    std::optional<Station> station;
    try {
        // A missing sign-in or unknown storefront is raised inside this task too, so it also leads
        // to the direct lookup.
        station = co_await stationInUserStorefrontAsync(id);
    } catch (const PlayerError &) {
        // A failing first lookup only leads to the direct one.
        station.reset();
    }
    if (station) {
        co_return station;
    }
    // Checked only now, so a station found in the user's own storefront is returned whatever
    // `storefront` holds.
    if (!isStorefrontCode(storefront)) {
        co_return std::nullopt;
    }
    const QString lowerCase = storefront.toLower();
    co_return co_await stationInStorefrontAsync(id, lowerCase);
}

QCoro::Task<std::optional<Station>> WebMusicCatalog::stationInUserStorefrontAsync(QString id) {
    const QString path =
        QStringLiteral("/v1/catalog/%1/stations").arg(segment(userStorefront(m_api)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), id);
    const MusicWebResponse response = co_await m_api.getAsync(path, query);
    // Station requests are not retried: a 429 fails at once.
    if (!response.isSuccess()) {
        throw statusError(response.status);
    }
    co_return decodeStationResponse(response.body);
}

QCoro::Task<std::optional<Station>> WebMusicCatalog::stationInStorefrontAsync(QString id,
                                                                              QString storefront) {
    const QString path =
        QStringLiteral("/v1/catalog/%1/stations/%2").arg(segment(storefront), segment(id));
    const QUrlQuery noQuery;
    const MusicWebResponse response = co_await m_api.getAsync(path, noQuery);
    if (!response.isSuccess()) {
        throw statusError(response.status);
    }
    co_return decodeStationResponse(response.body);
}

} // namespace lirva::host::platform
