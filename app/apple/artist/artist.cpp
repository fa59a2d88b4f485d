/*
 * Reads and writes artists with their views and relationships, and works out which releases are
 * shown as singles and which as full albums. Releases reach an artist on two ways, through the
 * views and through the related albums, so both lists are joined, freed of duplicates by id and
 * sorted newest first. For the related albums, isSingleRelease decides the side; for the views,
 * the view itself does. multiAlbums builds on singleAlbums, so a release found in both is kept as
 * a single only.
 */
#include "app/apple/artist/artist.h"

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_relationships.h"
#include "app/apple/common/resource_fields.h"
#include "app/apple/playlist/playlist.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

// Keeps "no list" apart from "empty list": without "data" the result is none, not an empty vector.
// `model` names the type being read to the JSON helpers.
std::optional<std::vector<Artist>> artistReadList(const Json &map, const ReadContext &context,
                                                  std::string_view model) {
    const Json *data = rj::strictList(map, "data", model);
    if (data == nullptr) {
        return std::nullopt;
    }
    return rj::readEach(*data, model, "data", [&context](const Json &element) {
        return Artist::fromMap(element, context);
    });
}

std::optional<AlbumRelationship> artistAlbumView(const Json &map, std::string_view key,
                                                 const ReadContext &context) {
    return rj::readObject<AlbumRelationship>(map, key, "ArtistViews", context);
}

} // namespace

ArtistAttributes ArtistAttributes::fromMap(const Json &map) {
    ArtistAttributes attributes;
    attributes.readResource(map);
    attributes.editorialNotes =
        rj::readObject<EditorialNotes>(map, "editorialNotes", "ArtistAttributes");
    attributes.genreNames = rj::textList(map, "genreNames");
    attributes.name = rj::text(map, "name");
    attributes.url = rj::text(map, "url");
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "ArtistAttributes");
    return attributes;
}

// The map form is also what the artist cache stores, so a field left out here is missing from an
// artist read back from it.
Json ArtistAttributes::toMap() const {
    Json map = Json::object();
    rj::putList(map, "genreNames", genreNames);
    rj::put(map, "url", url);
    rj::put(map, "name", name);
    rj::putModel(map, "artwork", artwork);
    // Kept in the map form too: the artist cache reads the artist back from
    // it, and an artist page opened from the cache would lose its note.
    rj::putModel(map, "editorialNotes", editorialNotes);
    return map;
}

Artist Artist::fromMap(const Json &map, const ReadContext &context) {
    Artist artist;
    artist.readResource(map);
    artist.views = rj::readShared<ArtistViews>(map, "views", "Artist", context);
    artist.attributes = rj::readObject<ArtistAttributes>(map, "attributes", "Artist");
    artist.relationships =
        rj::readShared<ArtistRelationships>(map, "relationships", "Artist", context);
    return artist;
}

Json Artist::toMap() const {
    Json map = Json::object();
    writeResource(map);
    rj::putModel(map, "views", views);
    rj::putModel(map, "attributes", attributes);
    rj::putModel(map, "relationships", relationships);
    return map;
}

// Tries the artist's own image, then the first playlist's, then the first album's. Only the front
// element of each list is looked at: if the first playlist has no image, the second is not tried
// and the search goes on to the albums. The views are not consulted.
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

// The fallback chooses by image, not by URL: an own image without a URL gives none, even when a
// playlist's image has one.
std::optional<QString> Artist::artworkUrl() const {
    const std::optional<Artwork> image = artwork();
    return image ? image->url : std::nullopt;
}

// The first album with a given id wins and later ones are dropped, so the order in which callers
// join their lists decides which copy survives. Ids are compared as optionals, so two albums
// without an id count as equal and only the first is kept. The search is linear for each album,
// which suits lists of modest length.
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

// The view's entries go in first, so mergeAlbums prefers them to a related album of the same id.
// With B and C in the view and C and D related, the result holds B, C and D, with C taken from the
// view.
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

// Collects the ids of the singles first and removes them at the end. If the full-album view lists
// A and B, and B is also among the singles, only A is left. Entries of that view are not tested by
// name, so the id is all that can move them to the singles.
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
    // Removing elements keeps the order of the rest, so the list stays sorted newest first. If a
    // single has no id, the album without an id is removed here too, since none equals none.
    std::erase_if(merged, [&singleIds](const Album &album) {
        return std::find(singleIds.begin(), singleIds.end(), album.id) != singleIds.end();
    });
    return merged;
}

bool Artist::operator==(const Artist &other) const {
    return sameResource(other) && attributes == other.attributes &&
           sameValue(relationships, other.relationships) && sameValue(views, other.views);
}

// Unlike AlbumRelationship, which derives `lastPageLoaded` from `next`, this starts at false
// whether or not a next page is named.
ArtistRelationship ArtistRelationship::fromMap(const Json &map, const ReadContext &context) {
    ArtistRelationship relationship;
    relationship.data = artistReadList(map, context, "ArtistRelationship");
    relationship.readLinks(map);
    relationship.lastPageLoaded = false;
    return relationship;
}

Json ArtistRelationship::toMap() const {
    Json map = Json::object();
    rj::putModels(map, "data", data);
    return map;
}

std::optional<ArtistResponse> ArtistResponse::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    ArtistResponse response;
    response.data = artistReadList(map, context, "ArtistResponse");
    response.readResponse(map);
    // Set after readResponse, so this value stands whatever that call left in the field.
    response.lastPageLoaded = false;
    return response;
}

Json ArtistResponse::toMap() const {
    Json map = Json::object();
    rj::putModels(map, "data", data);
    return map;
}

ArtistRelationships ArtistRelationships::fromMap(const Json &map, const ReadContext &context) {
    ArtistRelationships relationships;
    relationships.playlists =
        rj::readObject<PlaylistRelationship>(map, "playlists", "ArtistRelationships", context);
    relationships.station =
        rj::readObject<StationRelationship>(map, "station", "ArtistRelationships");
    relationships.albums =
        rj::readObject<AlbumRelationship>(map, "albums", "ArtistRelationships", context);
    return relationships;
}

Json ArtistRelationships::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "playlists", playlists);
    rj::putModel(map, "station", station);
    rj::putModel(map, "albums", albums);
    return map;
}

// Two signs count, and either is enough: the flag sent by the service, or a name ending in a
// spaced dash and "EP" or "Single". The flag can only add to the singles: false or none leaves the
// decision to the name.
bool ArtistRelationships::isSingleRelease(const Album &album) {
    // Built once and reused, as this runs for each related album. The dash may be a hyphen, an en
    // dash or an em dash and needs white space on both sides: "Night Drive - EP" and "Night Drive
    // – single" match, "Night Drive (EP)" and "Night-Single" don't.
    static const QRegularExpression singleSuffix(
        QStringLiteral("\\s[-\u2013\u2014]\\s(?:EP|Single)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (album.attributes && album.attributes->isSingle == true) {
        return true;
    }
    // An album without attributes or a name is tested as an empty text, which can't match, so it
    // counts as a full album.
    const QString name = album.attributes ? album.attributes->name.value_or(QString()) : QString();
    return singleSuffix.match(name).hasMatch();
}

// Called with true and with false, this splits the related albums into two lists with no overlap
// and no loss. Duplicates are kept here; Artist::mergeAlbums drops them later.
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

// The hyphenated keys must match those in toMap, or a view would be lost when an artist is read
// back from its map form. Top songs take a separate path because SongResponse::fromMap is called
// directly on the object found, while the other views go through readObject.
ArtistViews ArtistViews::fromMap(const Json &map, const ReadContext &context) {
    ArtistViews views;
    if (const Json *topSongs = rj::lenientObject(map, "top-songs")) {
        views.topSongs = SongResponse::fromMap(*topSongs, context);
    }
    views.similarArtists =
        rj::readObject<ArtistRelationship>(map, "similar-artists", "ArtistViews", context);
    views.singles = artistAlbumView(map, "singles", context);
    views.fullAlbums = artistAlbumView(map, "full-albums", context);
    views.latestRelease = artistAlbumView(map, "latest-release", context);
    return views;
}

Json ArtistViews::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "top-songs", topSongs);
    rj::putModel(map, "similar-artists", similarArtists);
    rj::putModel(map, "singles", singles);
    rj::putModel(map, "full-albums", fullAlbums);
    rj::putModel(map, "latest-release", latestRelease);
    return map;
}

} // namespace lirva::app::apple
