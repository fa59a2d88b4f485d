/*
 * Sends catalogue requests and hands back their parsed answers. Each public operation names a
 * request class and passes its arguments to sendCatalog, which builds the request on the "catalog"
 * API and awaits the reply through the base service. Lookups of a single album, artist or station
 * then reduce the list in the answer to its first item, while the others return the whole
 * response.
 */
#include "app/services/network/https/apis/catalog_apple_https_service.h"

#include "app/services/network/https/apis/catalog_apple_requests.h"

namespace lirva::app::services::network {

namespace {

// No response, no `data` and an empty list all give none, so callers cannot tell them apart. With
// two items the first is returned and the second dropped.
template <typename Item, typename Response>
std::optional<Item> catalogFirstOf(const std::optional<Response> &response) {
    if (!response || !response->data || response->data->empty()) {
        return std::nullopt;
    }
    return response->data->front();
}

} // namespace

// Arguments are taken by value so that the coroutine's frame owns them. They follow the API in the
// request's constructor, so their order at each call has to match that constructor.
template <typename Request, typename... Args>
QCoro::Task<typename Request::Result> CatalogAppleHttpsService::sendCatalog(Args... args) {
    auto request = std::make_shared<const Request>(api(), std::move(args)...);
    co_return co_await invokeSingleResponse<typename Request::Result>(request);
}

Api CatalogAppleHttpsService::api() const {
    // Registered with its resolver, so a missing one is a programming error.
    return getApi(ApiPath::catalog).value();
}

QCoro::Task<std::optional<apple::SongResponse>>
CatalogAppleHttpsService::getMultipleSongsByIsrc(QString isrcs, QString storefront) {
    co_return co_await sendCatalog<GetMultipleSongsByIsrcCatalogAppleRequest>(isrcs, storefront);
}

QCoro::Task<std::optional<apple::SongResponse>>
CatalogAppleHttpsService::getMultipleSongsById(QString ids, QString storefront) {
    co_return co_await sendCatalog<GetMultipleSongsByIdCatalogAppleRequest>(ids, storefront);
}

QCoro::Task<std::optional<apple::Album>>
CatalogAppleHttpsService::getAlbumByIdCatalog(bool refresh, QString id, QString storefront) {
    const std::optional<apple::AlbumResponse> response =
        co_await sendCatalog<GetAlbumByIdCatalogAppleRequest>(refresh, id, storefront);
    // The item is copied out, because `response` ends with this coroutine.
    co_return catalogFirstOf<apple::Album>(response);
}

QCoro::Task<std::optional<apple::AlbumResponse>>
CatalogAppleHttpsService::getMultipleAlbumsById(QString ids, QString storefront) {
    co_return co_await sendCatalog<GetMultipleAlbumsByIdCatalogAppleRequest>(ids, storefront);
}

QCoro::Task<std::optional<apple::Artist>>
CatalogAppleHttpsService::getArtistByIdCatalog(bool refresh, QString id, QString storefront) {
    const std::optional<apple::ArtistResponse> response =
        co_await sendCatalog<GetArtistByIdCatalogAppleRequest>(refresh, id, storefront);
    co_return catalogFirstOf<apple::Artist>(response);
}

QCoro::Task<std::optional<apple::ArtistResponse>>
CatalogAppleHttpsService::getMultipleArtistsById(QString ids, std::optional<QString> include,
                                                 QString storefront) {
    co_return co_await sendCatalog<GetMultipleArtistsByIdCatalogAppleRequest>(ids, include,
                                                                              storefront);
}

QCoro::Task<std::optional<apple::RelationshipResponse>>
CatalogAppleHttpsService::getSongRelationship(QString songId, QString storefront) {
    co_return co_await sendCatalog<GetSongRelationshipCatalogAppleRequest>(songId, storefront);
}

QCoro::Task<std::optional<apple::GenresResponse>>
CatalogAppleHttpsService::getAllTopGenres(QString storefront) {
    co_return co_await sendCatalog<GetAllGenresCatalogAppleRequest>(storefront);
}

// Takes no refresh flag, unlike the album and artist lookups by id.
QCoro::Task<std::optional<apple::Station>>
CatalogAppleHttpsService::getStationByIdCatalog(QString id, QString storefront) {
    const std::optional<apple::StationResponse> response =
        co_await sendCatalog<GetStationByIdCatalogAppleRequest>(id, storefront);
    co_return catalogFirstOf<apple::Station>(response);
}

} // namespace lirva::app::services::network
