#include "app/apple/song/song_relationships.h"

namespace lirva::app::apple {

namespace rj = resource_json;

SongRelationships SongRelationships::fromMap(const Json &map, const ReadContext &context) {
    SongRelationships relationships;
    if (const Json *artists = rj::object(map, "artists", "SongRelationships")) {
        relationships.artists = std::make_shared<const ArtistRelationship>(
            ArtistRelationship::fromMap(*artists, context));
    }
    if (const Json *albums = rj::object(map, "albums", "SongRelationships")) {
        relationships.albums = AlbumRelationship::fromMap(*albums, context);
    }
    if (const Json *genres = rj::object(map, "genres", "SongRelationships")) {
        relationships.genres = GenreRelationship::fromMap(*genres);
    }
    if (const Json *station = rj::object(map, "station", "SongRelationships")) {
        relationships.station = StationRelationship::fromMap(*station);
    }
    return relationships;
}

Json SongRelationships::toMap() const {
    Json map = Json::object();
    if (artists) {
        map["artists"] = artists->toMap();
    }
    if (albums) {
        map["albums"] = albums->toMap();
    }
    if (genres) {
        map["genres"] = genres->toMap();
    }
    if (station) {
        map["station"] = station->toMap();
    }
    return map;
}

bool SongRelationships::operator==(const SongRelationships &other) const {
    return sameValue(artists, other.artists) && albums == other.albums && genres == other.genres &&
           station == other.station;
}

} // namespace lirva::app::apple
