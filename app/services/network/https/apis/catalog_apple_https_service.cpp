#include "app/services/network/https/apis/catalog_apple_https_service.h"

#include "app/services/network/https/apis/catalog_apple_requests.h"

namespace lirva::app::services::network {

namespace {

template <typename Item, typename Response>
std::optional<Item> catalogFirstOf(const std::optional<Response> &response) {
    if (!response || !response->data || response->data->empty()) {
        return std::nullopt;
    }
    return response->data->front();
}

} // namespace

Api CatalogAppleHttpsService::api() const {
    // Registered with its resolver, so a missing one is a programming error.
    return getApi(ApiPath::catalog).value();
}

QCoro::Task<std::optional<apple::SongResponse>>
CatalogAppleHttpsService::getMultipleSongsByIsrc(QString isrcs, QString storefront) {
    auto request =
        std::make_shared<const GetMultipleSongsByIsrcCatalogAppleRequest>(api(), isrcs, storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::SongResponse>>(request);
}

QCoro::Task<std::optional<apple::SongResponse>>
CatalogAppleHttpsService::getMultipleSongsById(QString ids, QString storefront) {
    auto request =
        std::make_shared<const GetMultipleSongsByIdCatalogAppleRequest>(api(), ids, storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::SongResponse>>(request);
}

QCoro::Task<std::optional<apple::Album>>
CatalogAppleHttpsService::getAlbumByIdCatalog(bool refresh, QString id, QString storefront) {
    auto request =
        std::make_shared<const GetAlbumByIdCatalogAppleRequest>(api(), refresh, id, storefront);
    const std::optional<apple::AlbumResponse> response =
        co_await invokeSingleResponse<std::optional<apple::AlbumResponse>>(request);
    co_return catalogFirstOf<apple::Album>(response);
}

QCoro::Task<std::optional<apple::AlbumResponse>>
CatalogAppleHttpsService::getMultipleAlbumsById(QString ids, QString storefront) {
    auto request =
        std::make_shared<const GetMultipleAlbumsByIdCatalogAppleRequest>(api(), ids, storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::AlbumResponse>>(request);
}

QCoro::Task<std::optional<apple::Artist>>
CatalogAppleHttpsService::getArtistByIdCatalog(bool refresh, QString id, QString storefront) {
    auto request =
        std::make_shared<const GetArtistByIdCatalogAppleRequest>(api(), refresh, id, storefront);
    const std::optional<apple::ArtistResponse> response =
        co_await invokeSingleResponse<std::optional<apple::ArtistResponse>>(request);
    co_return catalogFirstOf<apple::Artist>(response);
}

QCoro::Task<std::optional<apple::ArtistResponse>>
CatalogAppleHttpsService::getMultipleArtistsById(QString ids, std::optional<QString> include,
                                                 QString storefront) {
    auto request = std::make_shared<const GetMultipleArtistsByIdCatalogAppleRequest>(
        api(), ids, include, storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::ArtistResponse>>(request);
}

QCoro::Task<std::optional<apple::RelationshipResponse>>
CatalogAppleHttpsService::getSongRelationship(QString songId, QString storefront) {
    auto request =
        std::make_shared<const GetSongRelationshipCatalogAppleRequest>(api(), songId, storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::RelationshipResponse>>(request);
}

QCoro::Task<std::optional<apple::GenresResponse>>
CatalogAppleHttpsService::getAllTopGenres(QString storefront) {
    auto request = std::make_shared<const GetAllGenresCatalogAppleRequest>(api(), storefront);
    co_return co_await invokeSingleResponse<std::optional<apple::GenresResponse>>(request);
}

QCoro::Task<std::optional<apple::Station>>
CatalogAppleHttpsService::getStationByIdCatalog(QString id, QString storefront) {
    auto request = std::make_shared<const GetStationByIdCatalogAppleRequest>(api(), id, storefront);
    const std::optional<apple::StationResponse> response =
        co_await invokeSingleResponse<std::optional<apple::StationResponse>>(request);
    co_return catalogFirstOf<apple::Station>(response);
}

} // namespace lirva::app::services::network
