/*
 * Prepares GET requests for Apple catalogue data: songs, albums, artists, genres and stations.
 * Each constructor joins the storefront and the resource parts into a path, lets Api turn it and
 * the query into a URL, and adds a refresh flag and a function that reads the JSON reply into a
 * typed response. The finished definition goes to the base class, and nothing is sent from this
 * code. The reading functions run later, when a reply is there, so those that need the storefront
 * carry their own copy of it.
 */
#include "app/services/network/https/apis/catalog_apple_requests.h"

namespace lirva::app::services::network {

namespace {

using base::config::EndPoint;
using base::config::QueryParameters;

// "<storefront>/<parts…>", each value escaped as one segment; fixed words
// ("songs", "albums") are written as they are.
struct CatalogPathPart {
    // Unescaped text; catalogEndpoint decides what to do with it from the flag below.
    QString text;
    // True for data from a caller, which must be escaped; false for a word fixed in the code.
    bool value = false;
};

// Puts a slash before each part and escapes the storefront without asking, since it is caller data
// too. Storefront "us" with the word "artists", the value "42" and the word "albums" gives
// "us/artists/42/albums".
EndPoint catalogEndpoint(const QString &storefront, std::initializer_list<CatalogPathPart> parts) {
    QString path = HttpsRequestBase::pathSegment(storefront);
    for (const CatalogPathPart &part : parts) {
        path +=
            QLatin1Char('/') + (part.value ? HttpsRequestBase::pathSegment(part.text) : part.text);
    }
    // The ids are already part of the path here, so the endpoint gets no parameters of its own;
    // query values go to getUrl separately.
    return EndPoint::withoutParams(path);
}

// The text reaches the path unescaped, so pass literals only and use catalogValue for anything
// that comes from a caller.
CatalogPathPart catalogWord(const char *word) {
    return {QString::fromLatin1(word), false};
}

// Use this for ids: the flag makes catalogEndpoint escape the text, so it stays a single segment
// of the path.
CatalogPathPart catalogValue(const QString &value) {
    return {value, true};
}

// Called without an argument it leaves the context with no current storefront, as the song and
// album readers below do; the artist readers pass the storefront that was asked.
apple::ReadContext catalogContext(std::optional<QString> storefront = std::nullopt) {
    apple::ReadContext context;
    context.currentStoreFront = std::move(storefront);
    return context;
}

// Keeps the constructors below to one form: name, URL, refresh flag, reader. T is the type the
// reader returns, and it must match the type argument of the request's base class.
template <typename T>
ApisRequestDef<T> catalogDef(const char *className, QUrl uri, bool refresh,
                             typename HttpsRequest<T>::Transform transform) {
    return publicGetDef<T>(className, std::move(uri), refresh, std::move(transform));
}

// Gives SongResponse::fromMap the one-argument form a transform needs, by filling in a context
// without a storefront. Both song list requests share it.
std::optional<apple::SongResponse> catalogSongs(const utils::Json &map) {
    return apple::SongResponse::fromMap(map, catalogContext());
}

// The album counterpart of catalogSongs, shared by the single and the multiple album request,
// which both read an AlbumResponse.
std::optional<apple::AlbumResponse> catalogAlbums(const utils::Json &map) {
    return apple::AlbumResponse::fromMap(map, catalogContext());
}

} // namespace

// The codes go into the query as the one string given, so joining several of them is up to the
// caller. The path is the same as for the lookup by id; only the query key tells the two apart.
GetMultipleSongsByIsrcCatalogAppleRequest::GetMultipleSongsByIsrcCatalogAppleRequest(
    const Api &api, const QString &isrcs, const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::SongResponse>>(
          "GetMultipleSongsByIsrcCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("songs")}),
                     QueryParameters{{QStringLiteral("filter[isrc]"), isrcs.toStdString()}}),
          false, catalogSongs)) {}

GetMultipleSongsByIdCatalogAppleRequest::GetMultipleSongsByIdCatalogAppleRequest(
    const Api &api, const QString &ids, const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::SongResponse>>(
          "GetMultipleSongsByIdCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("songs")}),
                     QueryParameters{{QStringLiteral("ids"), ids.toStdString()}}),
          false, catalogSongs)) {}

// The id is in the path and there is no query. The caller chooses whether to refresh, unlike in
// the request for several albums, where it is fixed.
GetAlbumByIdCatalogAppleRequest::GetAlbumByIdCatalogAppleRequest(const Api &api, bool refresh,
                                                                 const QString &id,
                                                                 const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::AlbumResponse>>(
          "GetAlbumByIdCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("albums"), catalogValue(id)})),
          refresh, catalogAlbums)) {}

// Always asks for a refresh, whereas the matching song request never does.
GetMultipleAlbumsByIdCatalogAppleRequest::GetMultipleAlbumsByIdCatalogAppleRequest(
    const Api &api, const QString &ids, const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::AlbumResponse>>(
          "GetMultipleAlbumsByIdCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("albums")}),
                     QueryParameters{{QStringLiteral("ids"), ids.toStdString()}}),
          true, catalogAlbums)) {}

// One call brings the artist together with the related resources and views named in the query. The
// two adjacent literals at the end of the views are joined by the compiler into "latest-release",
// so keep the hyphen and add no comma between them.
GetArtistByIdCatalogAppleRequest::GetArtistByIdCatalogAppleRequest(const Api &api, bool refresh,
                                                                   const QString &id,
                                                                   const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::ArtistResponse>>(
          "GetArtistByIdCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("artists"), catalogValue(id)}),
                     QueryParameters{{QStringLiteral("include"), "albums,playlists,station"},
                                     {QStringLiteral("views"),
                                      "top-songs,full-albums,singles,similar-artists,latest-"
                                      "release"}}),
          refresh, [storefront](const utils::Json &map) {
              // storefront is captured by value because this runs after the constructor has
              // returned, when the referenced argument may be gone.
              return apple::ArtistResponse::fromMap(map, catalogContext(storefront));
          })) {}

// Without an include the query entry holds a JSON null instead of an empty string. Both branches
// of the conditional are wrapped in Json so that they have one common type.
GetMultipleArtistsByIdCatalogAppleRequest::GetMultipleArtistsByIdCatalogAppleRequest(
    const Api &api, const QString &ids, const std::optional<QString> &include,
    const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::ArtistResponse>>(
          "GetMultipleArtistsByIdCatalogAppleRequest",
          api.getUrl(
              catalogEndpoint(storefront, {catalogWord("artists")}),
              QueryParameters{{QStringLiteral("ids"), ids.toStdString()},
                              {QStringLiteral("include"),
                               include ? utils::Json(include->toStdString()) : utils::Json()}}),
          false, [storefront](const utils::Json &map) {
              // Songs in the artists' views were read in this storefront,
              // which decides whether the user can play them.
              return apple::ArtistResponse::fromMap(map, catalogContext(storefront));
          })) {}

// For artist "42" in "us" the path is "us/artists/42/albums". Leaving out the offset, which then
// becomes a JSON null, asks for the first page.
GetArtistAlbumsCatalogAppleRequest::GetArtistAlbumsCatalogAppleRequest(
    const Api &api, const QString &artistId, const std::optional<QString> &offset,
    const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::AlbumRelationship>>(
          "GetArtistAlbumsCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("artists"), catalogValue(artistId),
                                                  catalogWord("albums")}),
                     QueryParameters{{QStringLiteral("offset"),
                                      offset ? utils::Json(offset->toStdString()) : utils::Json()},
                                     {QStringLiteral("limit"), "100"}}),
          false, [storefront](const utils::Json &map) {
              return std::optional<apple::AlbumRelationship>(
                  apple::AlbumRelationship::fromMap(map, catalogContext(storefront)));
          })) {}

// Asks for the station that belongs to a song, under "songs/<id>/station", limited to one entry.
// The reader takes no context, so nothing here depends on the storefront beyond the path.
GetSongRelationshipCatalogAppleRequest::GetSongRelationshipCatalogAppleRequest(
    const Api &api, const QString &songId, const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::RelationshipResponse>>(
          "GetSongRelationshipCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("songs"), catalogValue(songId),
                                                  catalogWord("station")}),
                     QueryParameters{{QStringLiteral("limit"), "1"}}),
          false,
          [](const utils::Json &map) { return apple::RelationshipResponse::fromMap(map); })) {}

// There is no offset parameter, so the request covers a single page of at most 100 genres. It
// always asks for a refresh.
GetAllGenresCatalogAppleRequest::GetAllGenresCatalogAppleRequest(const Api &api,
                                                                 const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::GenresResponse>>(
          "GetAllGenresCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("genres")}),
                     QueryParameters{{QStringLiteral("limit"), "100"}}),
          true, [](const utils::Json &map) { return apple::GenresResponse::fromMap(map); })) {}

// The id is a path segment, as for a single album, but the refresh flag is fixed to false.
GetStationByIdCatalogAppleRequest::GetStationByIdCatalogAppleRequest(const Api &api,
                                                                     const QString &id,
                                                                     const QString &storefront)
    : CatalogAppleRequest(catalogDef<std::optional<apple::StationResponse>>(
          "GetStationByIdCatalogAppleRequest",
          api.getUrl(catalogEndpoint(storefront, {catalogWord("stations"), catalogValue(id)})),
          false, [](const utils::Json &map) { return apple::StationResponse::fromMap(map); })) {}

} // namespace lirva::app::services::network
