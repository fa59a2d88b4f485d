#pragma once

#include "app/apple/album/album.h"
#include "app/apple/artist/artist.h"
#include "app/apple/station/station.h"
#include "app/services/network/https/base_https_service.h"

#include <optional>

namespace lirva::app::apple {
struct SongResponse;
struct AlbumResponse;
struct ArtistResponse;
struct RelationshipResponse;
struct GenresResponse;
} // namespace lirva::app::apple

namespace lirva::app::services::network {

// The music service's catalogue: songs by id or ISRC, albums, artists with
// their views, a song's station, genres and stations. Every request is a GET
// with the developer token only; a request without `refresh` may be answered
// from this service's response cache. Ids and ISRCs come comma-joined by the
// caller and go into the query as they are.
class CatalogAppleHttpsService final : public BaseHttpsService {
public:
    using BaseHttpsService::BaseHttpsService;

    [[nodiscard]] QCoro::Task<std::optional<apple::SongResponse>>
    getMultipleSongsByIsrc(QString isrcs, QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::SongResponse>>
    getMultipleSongsById(QString ids, QString storefront);
    // The first album of the answer; none for an absent or empty "data".
    [[nodiscard]] QCoro::Task<std::optional<apple::Album>>
    getAlbumByIdCatalog(bool refresh, QString id, QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::AlbumResponse>>
    getMultipleAlbumsById(QString ids, QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::Artist>>
    getArtistByIdCatalog(bool refresh, QString id, QString storefront);
    // Without `include`, only "ids" is sent.
    [[nodiscard]] QCoro::Task<std::optional<apple::ArtistResponse>>
    getMultipleArtistsById(QString ids, std::optional<QString> include, QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::RelationshipResponse>>
    getSongRelationship(QString songId, QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::GenresResponse>>
    getAllTopGenres(QString storefront);
    [[nodiscard]] QCoro::Task<std::optional<apple::Station>>
    getStationByIdCatalog(QString id, QString storefront);

    // The API under "catalog", for requests built elsewhere (an artist's
    // album pages).
    [[nodiscard]] Api api() const;

private:
    // Sends the `Request` made on the catalogue's API from `args`.
    template <typename Request, typename... Args>
    QCoro::Task<typename Request::Result> sendCatalog(Args... args);
};

} // namespace lirva::app::services::network
