#include "app/apple/artist/artist.h"

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_relationships.h"
#include "app/apple/playlist/playlist.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

Json artistWriteList(const std::vector<Artist> &artists) {
    Json list = Json::array();
    for (const Artist &artist : artists) {
        list.push_back(artist.toMap());
    }
    return list;
}

std::optional<std::vector<Artist>> artistReadList(const Json &map, const ReadContext &context,
                                                  std::string_view model) {
    const Json *data = rj::strictList(map, "data", model);
    if (data == nullptr) {
        return std::nullopt;
    }
    std::vector<Artist> artists;
    artists.reserve(data->size());
    for (const Json &element : *data) {
        rj::requireObjectElement(element, model, "data");
        artists.push_back(Artist::fromMap(element, context));
    }
    return artists;
}

std::optional<AlbumRelationship> artistAlbumView(const Json &map, std::string_view key,
                                                 const ReadContext &context) {
    if (const Json *view = rj::object(map, key, "ArtistViews")) {
        return AlbumRelationship::fromMap(*view, context);
    }
    return std::nullopt;
}

} // namespace

ArtistAttributes ArtistAttributes::fromMap(const Json &map) {
    ArtistAttributes attributes;
    attributes.readResource(map);
    if (const Json *notes = rj::object(map, "editorialNotes", "ArtistAttributes")) {
        attributes.editorialNotes = EditorialNotes::fromMap(*notes);
    }
    attributes.genreNames = rj::textList(map, "genreNames");
    attributes.name = rj::text(map, "name");
    attributes.url = rj::text(map, "url");
    if (const Json *artwork = rj::object(map, "artwork", "ArtistAttributes")) {
        attributes.artwork = Artwork::fromMap(*artwork);
    }
    return attributes;
}

Json ArtistAttributes::toMap() const {
    Json map = Json::object();
    rj::putList(map, "genreNames", genreNames);
    rj::put(map, "url", url);
    rj::put(map, "name", name);
    if (artwork) {
        map["artwork"] = artwork->toMap();
    }
    // Kept in the map form too: the artist cache reads the artist back from
    // it, and an artist page opened from the cache would lose its note.
    if (editorialNotes) {
        map["editorialNotes"] = editorialNotes->toMap();
    }
    return map;
}

Artist Artist::fromMap(const Json &map, const ReadContext &context) {
    Artist artist;
    artist.readResource(map);
    if (const Json *views = rj::object(map, "views", "Artist")) {
        artist.views = std::make_shared<const ArtistViews>(ArtistViews::fromMap(*views, context));
    }
    if (const Json *attributes = rj::object(map, "attributes", "Artist")) {
        artist.attributes = ArtistAttributes::fromMap(*attributes);
    }
    if (const Json *relationships = rj::object(map, "relationships", "Artist")) {
        artist.relationships = std::make_shared<const ArtistRelationships>(
            ArtistRelationships::fromMap(*relationships, context));
    }
    return artist;
}

Json Artist::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (views) {
        map["views"] = views->toMap();
    }
    if (attributes) {
        map["attributes"] = attributes->toMap();
    }
    if (relationships) {
        map["relationships"] = relationships->toMap();
    }
    return map;
}

std::optional<Artwork> Artist::artwork() const {
    if (attributes && attributes->artwork) {
        return attributes->artwork;
    }
    if (!relationships) {
        return std::nullopt;
    }
    if (relationships->playlists && !relationships->playlists->data.empty()) {
        const Playlist &first = relationships->playlists->data.front();
        if (first.attributes && first.attributes->artwork) {
            return first.attributes->artwork;
        }
    }
    if (relationships->albums && !relationships->albums->data.empty()) {
        const Album &first = relationships->albums->data.front();
        if (first.attributes && first.attributes->artwork) {
            return first.attributes->artwork;
        }
    }
    return std::nullopt;
}

std::optional<QString> Artist::artworkUrl() const {
    const std::optional<Artwork> image = artwork();
    return image ? image->url : std::nullopt;
}

std::vector<Album> Artist::mergeAlbums(const std::vector<Album> &albums) {
    std::vector<Album> unique;
    std::vector<std::optional<QString>> seen;
    for (const Album &album : albums) {
        if (std::find(seen.begin(), seen.end(), album.id) != seen.end()) {
            continue;
        }
        seen.push_back(album.id);
        unique.push_back(album);
    }
    return AlbumResponse::sortedNewestFirst(std::move(unique));
}

std::vector<Album> Artist::singleAlbums() const {
    std::vector<Album> all;
    if (views && views->singles) {
        all = views->singles->data;
    }
    if (relationships) {
        const std::vector<Album> related = relationships->singleAlbums();
        all.insert(all.end(), related.begin(), related.end());
    }
    return mergeAlbums(all);
}

std::vector<Album> Artist::multiAlbums() const {
    std::vector<std::optional<QString>> singleIds;
    for (const Album &single : singleAlbums()) {
        singleIds.push_back(single.id);
    }
    std::vector<Album> all;
    if (views && views->fullAlbums) {
        all = views->fullAlbums->data;
    }
    if (relationships) {
        const std::vector<Album> related = relationships->multiAlbums();
        all.insert(all.end(), related.begin(), related.end());
    }
    std::vector<Album> merged = mergeAlbums(all);
    std::erase_if(merged, [&singleIds](const Album &album) {
        return std::find(singleIds.begin(), singleIds.end(), album.id) != singleIds.end();
    });
    return merged;
}

bool Artist::operator==(const Artist &other) const {
    return sameResource(other) && attributes == other.attributes &&
           sameValue(relationships, other.relationships) && sameValue(views, other.views);
}

ArtistRelationship ArtistRelationship::fromMap(const Json &map, const ReadContext &context) {
    ArtistRelationship relationship;
    relationship.data = artistReadList(map, context, "ArtistRelationship");
    relationship.readLinks(map);
    relationship.lastPageLoaded = false;
    return relationship;
}

Json ArtistRelationship::toMap() const {
    Json map = Json::object();
    if (data) {
        map["data"] = artistWriteList(*data);
    }
    return map;
}

std::optional<ArtistResponse> ArtistResponse::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    ArtistResponse response;
    response.data = artistReadList(map, context, "ArtistResponse");
    response.readLinks(map);
    rj::ignoreResults(map);
    rj::dropErrors(map);
    response.errors.emplace();
    response.lastPageLoaded = false;
    return response;
}

Json ArtistResponse::toMap() const {
    Json map = Json::object();
    if (data) {
        map["data"] = artistWriteList(*data);
    }
    return map;
}

ArtistRelationships ArtistRelationships::fromMap(const Json &map, const ReadContext &context) {
    ArtistRelationships relationships;
    if (const Json *playlists = rj::object(map, "playlists", "ArtistRelationships")) {
        relationships.playlists = PlaylistRelationship::fromMap(*playlists, context);
    }
    if (const Json *station = rj::object(map, "station", "ArtistRelationships")) {
        relationships.station = StationRelationship::fromMap(*station);
    }
    if (const Json *albums = rj::object(map, "albums", "ArtistRelationships")) {
        relationships.albums = AlbumRelationship::fromMap(*albums, context);
    }
    return relationships;
}

Json ArtistRelationships::toMap() const {
    Json map = Json::object();
    if (playlists) {
        map["playlists"] = playlists->toMap();
    }
    if (station) {
        map["station"] = station->toMap();
    }
    if (albums) {
        map["albums"] = albums->toMap();
    }
    return map;
}

bool ArtistRelationships::isSingleRelease(const Album &album) {
    static const QRegularExpression singleSuffix(
        QStringLiteral("\\s[-\u2013\u2014]\\s(?:EP|Single)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (album.attributes && album.attributes->isSingle == true) {
        return true;
    }
    const QString name = album.attributes ? album.attributes->name.value_or(QString()) : QString();
    return singleSuffix.match(name).hasMatch();
}

std::vector<Album> ArtistRelationships::sortedAlbums(bool singles) const {
    std::vector<Album> kept;
    if (!albums) {
        return kept;
    }
    for (const Album &album : albums->data) {
        if (isSingleRelease(album) == singles) {
            kept.push_back(album);
        }
    }
    return AlbumResponse::sortedNewestFirst(std::move(kept));
}

std::vector<Album> ArtistRelationships::singleAlbums() const {
    return sortedAlbums(true);
}

std::vector<Album> ArtistRelationships::multiAlbums() const {
    return sortedAlbums(false);
}

ArtistViews ArtistViews::fromMap(const Json &map, const ReadContext &context) {
    ArtistViews views;
    if (const Json *topSongs = rj::lenientObject(map, "top-songs")) {
        views.topSongs = SongResponse::fromMap(*topSongs, context);
    }
    if (const Json *similar = rj::object(map, "similar-artists", "ArtistViews")) {
        views.similarArtists = ArtistRelationship::fromMap(*similar, context);
    }
    views.singles = artistAlbumView(map, "singles", context);
    views.fullAlbums = artistAlbumView(map, "full-albums", context);
    views.latestRelease = artistAlbumView(map, "latest-release", context);
    return views;
}

Json ArtistViews::toMap() const {
    Json map = Json::object();
    if (topSongs) {
        map["top-songs"] = topSongs->toMap();
    }
    if (similarArtists) {
        map["similar-artists"] = similarArtists->toMap();
    }
    if (singles) {
        map["singles"] = singles->toMap();
    }
    if (fullAlbums) {
        map["full-albums"] = fullAlbums->toMap();
    }
    if (latestRelease) {
        map["latest-release"] = latestRelease->toMap();
    }
    return map;
}

} // namespace lirva::app::apple
