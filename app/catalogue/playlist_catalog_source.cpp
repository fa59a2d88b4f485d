/*
 * Asks the music service's catalogue for one playlist, for several at once or for a following page
 * of tracks, and hands back the JSON object as it came. Each read takes the same path: build a
 * relative path and its query, let getUrl make the address, wrap it with playlistSourceRequest and
 * await it through invokeSingleResponse. No field of the answer is read here. nextPage starts from
 * a link the service sent, so it checks where the link leads before it asks.
 */
#include "app/catalogue/playlist_catalog_source.h"

#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"

#include <QtCore/QUrlQuery>

#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {
namespace {

using services::network::ApisRequest;
using services::network::ApisRequestDef;
using services::network::HttpsRequestBase;

using PlaylistJsonAnswer = std::optional<apple::Json>;

// The parser copies the decoded object unchanged, so a filled result says only that an answer
// came, not that it holds a playlist.
std::shared_ptr<const ApisRequest<PlaylistJsonAnswer>>
playlistSourceRequest(const char *className, QUrl uri, int retries) {
    ApisRequestDef<PlaylistJsonAnswer> def = services::network::publicGetDef<PlaylistJsonAnswer>(
        className, std::move(uri), true,
        [](const apple::Json &map) { return PlaylistJsonAnswer(map); });
    def.retries = retries;
    return std::make_shared<const ApisRequest<PlaylistJsonAnswer>>(std::move(def));
}

} // namespace

// For example "/v1/catalog/us/playlists/x/tracks?offset=100" becomes
// "catalog/us/playlists/x/tracks?offset=100&limit=100". The slash before "catalog" goes with
// "/v1/", and nextPage relies on that when it tests the start of the path.
QString playlistNextPagePath(const QString &next) {
    QString path = next;
    path.remove(QStringLiteral("/v1/"));
    path += path.contains(QLatin1Char('?')) ? QStringLiteral("&limit=100")
                                            : QStringLiteral("?limit=100");
    return path;
}

QCoro::Task<std::optional<apple::Json>> CatalogPlaylistSource::playlist(QString storeFront,
                                                                        QString id) {
    const QString path = HttpsRequestBase::pathSegment(storeFront) + QStringLiteral("/playlists/") +
                         HttpsRequestBase::pathSegment(id);
    auto request =
        playlistSourceRequest("GetPlaylistByIdCatalogAppleRequest",
                              m_catalog.api().getUrl(base::config::EndPoint::withoutParams(path)),
                              HttpsRequestBase::kDefaultRetries);
    co_return co_await m_catalog.invokeSingleResponse<PlaylistJsonAnswer>(request);
}

QCoro::Task<std::optional<apple::Json>> CatalogPlaylistSource::playlists(QString storeFront,
                                                                         QString ids) {
    const QString path = HttpsRequestBase::pathSegment(storeFront) + QStringLiteral("/playlists");
    // The ids travel as one query value with their commas inside, not as one parameter for each
    // id.
    auto request = playlistSourceRequest(
        "GetMultiplePlaylistsByIdCatalogAppleRequest",
        m_catalog.api().getUrl(
            base::config::EndPoint::withoutParams(path),
            base::config::QueryParameters{{QStringLiteral("ids"), apple::Json(ids.toStdString())}}),
        HttpsRequestBase::kDefaultRetries);
    co_return co_await m_catalog.invokeSingleResponse<PlaylistJsonAnswer>(request);
}

QCoro::Task<std::optional<apple::Json>> CatalogPlaylistSource::nextPage(QString next) {
    // The link is the service's own: only its path under "catalog/" and its
    // query are kept, so it can lead nowhere but the catalogue.
    QString relative = playlistNextPagePath(next);
    if (relative.startsWith(QStringLiteral("catalog/"))) {
        // The other reads hand getUrl a path that starts at the storefront, so the prefix has to
        // go here too.
        relative = relative.mid(int(qstrlen("catalog/")));
    } else {
        co_return std::nullopt;
    }
    const qsizetype mark = relative.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? relative : relative.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : relative.mid(mark + 1));
    base::config::QueryParameters parameters;
    // The values leave the link decoded, as getUrl gets plain values from the other reads too.
    // Order and repeated keys are kept: "offset=100&limit=100" gives two entries.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        parameters.emplace_back(key, apple::Json(value.toStdString()));
    }
    auto request = playlistSourceRequest(
        "GetPlaylistTracksNextCatalogAppleRequest",
        m_catalog.api().getUrl(base::config::EndPoint::withoutParams(path), parameters), 0);
    co_return co_await m_catalog.invokeSingleResponse<PlaylistJsonAnswer>(request);
}

} // namespace lirva::app::catalogue
