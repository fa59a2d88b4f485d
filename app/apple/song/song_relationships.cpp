/*
 * Reads a song's links to artists, albums, genres and a station from JSON and writes them back
 * under the same keys.
 */
#include "app/apple/song/song_relationships.h"

#include "app/apple/common/resource_fields.h"

namespace lirva::app::apple {

namespace rj = resource_json;

SongRelationships SongRelationships::fromMap(const Json &map, const ReadContext &context) {
    SongRelationships relationships;
    // The artists are held through a shared pointer and so need a reader of their own kind; the
    // other three are stored in place.
    relationships.artists =
        rj::readShared<ArtistRelationship>(map, "artists", "SongRelationships", context);
    relationships.albums =
        rj::readObject<AlbumRelationship>(map, "albums", "SongRelationships", context);
    relationships.genres = rj::readObject<GenreRelationship>(map, "genres", "SongRelationships");
    relationships.station =
        rj::readObject<StationRelationship>(map, "station", "SongRelationships");
    return relationships;
}

Json SongRelationships::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "artists", artists);
    rj::putModel(map, "albums", albums);
    rj::putModel(map, "genres", genres);
    rj::putModel(map, "station", station);
    return map;
}

bool SongRelationships::operator==(const SongRelationships &other) const {
    // The `==` of shared pointers compares addresses, so the artists go through a helper while the
    // optionals compare their contents.
    return sameValue(artists, other.artists) && albums == other.albums && genres == other.genres &&
           station == other.station;
}

} // namespace lirva::app::apple
