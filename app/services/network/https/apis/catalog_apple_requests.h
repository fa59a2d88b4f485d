/*
 * Declares one final class per catalogue call, each of which is nothing but a constructor: it
 * turns typed arguments into a complete request and adds no state or behaviour. The template
 * argument of the base fixes what a reply is read into, here always an optional response. Callers
 * create a request and hand it to a service that can run it. Parameters called ids or isrcs are
 * single strings that already hold the whole list.
 */
#pragma once

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/common/resource.h"
#include "app/apple/genre/genre.h"
#include "app/apple/song/song_lists.h"
#include "app/apple/station/station.h"
#include "app/services/network/https/apis/apis_request.h"

namespace lirva::app::services::network {

// Catalogue requests: GETs with the developer token only (anonymous mode),
// under "catalog/<storefront>/…". The storefront and every id that goes into
// the path are escaped as one path segment each.
template <typename T>
class CatalogAppleRequest : public ApisRequest<T> {
public:
    using ApisRequest<T>::ApisRequest;
};

// Looks songs up by recording code instead of by catalogue id.
class GetMultipleSongsByIsrcCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::SongResponse>> {
public:
    GetMultipleSongsByIsrcCatalogAppleRequest(const Api &api, const QString &isrcs,
                                              const QString &storefront);
};

// Reads the same response type as the lookup by recording code, so callers can treat both results
// alike.
class GetMultipleSongsByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::SongResponse>> {
public:
    GetMultipleSongsByIdCatalogAppleRequest(const Api &api, const QString &ids,
                                            const QString &storefront);
};

// A single album still arrives as an AlbumResponse, the type used for several.
class GetAlbumByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::AlbumResponse>> {
public:
    // refresh is passed on unchanged to the request definition.
    GetAlbumByIdCatalogAppleRequest(const Api &api, bool refresh, const QString &id,
                                    const QString &storefront);
};

class GetMultipleAlbumsByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::AlbumResponse>> {
public:
    GetMultipleAlbumsByIdCatalogAppleRequest(const Api &api, const QString &ids,
                                             const QString &storefront);
};

// Brings related albums, playlists and views along with the artist.
class GetArtistByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::ArtistResponse>> {
public:
    // storefront is used twice: in the path, and later when the reply is read.
    GetArtistByIdCatalogAppleRequest(const Api &api, bool refresh, const QString &id,
                                     const QString &storefront);
};

// Unlike the single artist request it has no refresh choice and asks for no views.
class GetMultipleArtistsByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::ArtistResponse>> {
public:
    // include names the related resources to bring along; nullopt names none.
    GetMultipleArtistsByIdCatalogAppleRequest(const Api &api, const QString &ids,
                                              const std::optional<QString> &include,
                                              const QString &storefront);
};

// One page of an artist's albums (100 a page); the artist fetching sends it
// with the offset of the previous page's next link.
class GetArtistAlbumsCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::AlbumRelationship>> {
public:
    GetArtistAlbumsCatalogAppleRequest(const Api &api, const QString &artistId,
                                       const std::optional<QString> &offset,
                                       const QString &storefront);
};

// Fetches the station related to a song, not the song itself.
class GetSongRelationshipCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::RelationshipResponse>> {
public:
    GetSongRelationshipCatalogAppleRequest(const Api &api, const QString &songId,
                                           const QString &storefront);
};

// The genre list depends only on the storefront, so there is no id.
class GetAllGenresCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::GenresResponse>> {
public:
    GetAllGenresCatalogAppleRequest(const Api &api, const QString &storefront);
};

// Needs the id of the station itself; to start from a song, use the song relationship request.
class GetStationByIdCatalogAppleRequest final
    : public CatalogAppleRequest<std::optional<apple::StationResponse>> {
public:
    GetStationByIdCatalogAppleRequest(const Api &api, const QString &id, const QString &storefront);
};

} // namespace lirva::app::services::network
