/*
 * Fetches albums, pages of album tracks and batches of tracks from the streaming service's Web
 * API. Each service method resolves its API, builds a request object holding the address and the
 * JSON reader, and hands it to invokeSingleResponse, which sends it and runs the reader on the
 * reply. Album input may be an id or a web link and is reduced to the id first. Track lists are
 * stripped of duplicates and split into batches, each batch being one request. Failures travel to
 * the caller as exceptions; an empty text reply becomes an empty optional.
 */
#include "app/services/network/https/apis/spotify_https_services.h"

#include "utils/limit_function.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace lirva::app::services::network {

namespace {

using base::config::EndPoint;
using base::config::QueryParameters;

// The service's public web host and its album pages.
const QString kSpotifyAlbumPath = QStringLiteral("open.spotify.com/album/");

// The one place where these requests get their common definition, so a change here reaches all
// three. `transform` runs only on a reply that is a JSON object; other JSON fails earlier, in
// singleTransform.
template <typename T>
ApisRequestDef<T> spotifyDef(const char *className, QUrl uri,
                             typename HttpsRequest<T>::Transform transform) {
    return publicGetDef<T>(className, std::move(uri), true, std::move(transform));
}

} // namespace

GetAlbumSpotifyRequest::GetAlbumSpotifyRequest(const Api &api, const QString &id)
    : AlbumSpotifyRequest(spotifyDef<std::optional<spotify::AlbumSpotify>>(
          "GetAlbumSpotifyRequest",
          api.getUrl(EndPoint::withoutParams(HttpsRequestBase::pathSegment(id))),
          [](const utils::Json &map) { return spotify::AlbumSpotify::fromMap(map); })) {}

// `offset` counts tracks, not pages: with the fixed limit of 50, the third page starts at offset
// 100.
GetAlbumTracksSpotifyRequest::GetAlbumTracksSpotifyRequest(const QString &albumId, const Api &api,
                                                           qint64 offset)
    : AlbumSpotifyRequest(spotifyDef<std::optional<spotify::TracksSpotify>>(
          "GetAlbumTracksSpotifyRequest",
          api.getUrl(
              EndPoint::withParamListInTheEnd(HttpsRequestBase::pathSegment(albumId),
                                              {QStringLiteral("tracks")}),
              QueryParameters{{QStringLiteral("offset"), QString::number(offset).toStdString()},
                              {QStringLiteral("limit"), "50"}}),
          [](const utils::Json &map) { return spotify::TracksSpotify::fromMap(map); })) {}

// The ids travel as one query value, and their number is not checked here; getTracksByListSpotify
// keeps each batch within kBatchSize.
GetTrackSpotifyRequest::GetTrackSpotifyRequest(const Api &api, const QString &ids)
    : TrackSpotifyRequest(spotifyDef<std::optional<spotify::TracksResponseSpotify>>(
          "GetTrackSpotifyRequest",
          api.getUrl(EndPoint::emptyParams(),
                     QueryParameters{{QStringLiteral("ids"), ids.toStdString()}}),
          [](const utils::Json &map) { return spotify::TracksResponseSpotify::fromMap(map); })) {}

QString AlbumSpotifyHttpsService::albumIdFrom(const QString &input) {
    const qsizetype at = input.indexOf(kSpotifyAlbumPath);
    // Text without the album path is taken to be an id already and returned untouched, with no
    // check of its form.
    if (at < 0) {
        return input;
    }
    // With or without a scheme: the part after the album path, up to a query,
    // a fragment or a further path.
    QString id = input.mid(at + kSpotifyAlbumPath.size());
    const qsizetype end = id.indexOf(QRegularExpression(QStringLiteral("[?#/]")));
    if (end >= 0) {
        id.truncate(end);
    }
    // Empty when the link ends right after the album path.
    return id;
}

Api AlbumSpotifyHttpsService::api() const {
    // Registered with its resolver, so a missing one is a programming error.
    return getApi(ApiPath::albums).value();
}

// `input` is taken by value because the coroutine's frame must own it across the wait.
QCoro::Task<std::optional<spotify::AlbumSpotify>>
AlbumSpotifyHttpsService::getAlbumSpotify(QString input) {
    std::shared_ptr<const HttpsRequest<std::optional<spotify::AlbumSpotify>>> request =
        std::make_shared<const GetAlbumSpotifyRequest>(api(), albumIdFrom(input));
    co_return co_await invokeSingleResponse<std::optional<spotify::AlbumSpotify>>(request);
}

QCoro::Task<std::optional<spotify::TracksSpotify>>
AlbumSpotifyHttpsService::getAlbumTracksSpotify(QString albumId, qint64 offset) {
    std::shared_ptr<const HttpsRequest<std::optional<spotify::TracksSpotify>>> request =
        std::make_shared<const GetAlbumTracksSpotifyRequest>(albumId, api(), offset);
    co_return co_await invokeSingleResponse<std::optional<spotify::TracksSpotify>>(request);
}

// value() throws when the service has no resolver; as it is called inside the coroutines, the
// caller meets that exception on awaiting the task.
Api TrackSpotifyHttpsService::api() const {
    return getApi(ApiPath::tracks).value();
}

QCoro::Task<std::vector<spotify::TrackSpotify>>
TrackSpotifyHttpsService::getTracksByListSpotify(QStringList ids) {
    // The set answers whether an id was seen, while the vector keeps the order of first
    // appearance: a, b, a becomes a, b. Without this, a repeated id would take up room in a batch.
    std::vector<std::optional<QString>> distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.emplace_back(id);
        }
    }
    // Captures `this`, so the service has to outlive the whole run of batches, not just the first
    // request.
    utils::LimitFunction<spotify::TrackSpotify>::Loader load = [this](QString joined) {
        return getTrackSpotify(std::move(joined));
    };
    // With kBatchSize at 50, 120 distinct ids go out as batches of 50, 50 and 20.
    co_return co_await utils::LimitFunction<spotify::TrackSpotify>::getAsync(distinct, load,
                                                                             kBatchSize);
}

QCoro::Task<std::vector<spotify::TrackSpotify>>
TrackSpotifyHttpsService::getTrackSpotify(QString ids) {
    std::shared_ptr<const HttpsRequest<std::optional<spotify::TracksResponseSpotify>>> request =
        std::make_shared<const GetTrackSpotifyRequest>(api(), ids);
    std::optional<spotify::TracksResponseSpotify> response =
        co_await invokeSingleResponse<std::optional<spotify::TracksResponseSpotify>>(request);
    // An empty reply adds no tracks and is not an error; a failed request has already thrown at
    // the co_await above.
    if (!response) {
        co_return std::vector<spotify::TrackSpotify>();
    }
    co_return std::move(response->tracks);
}

} // namespace lirva::app::services::network
