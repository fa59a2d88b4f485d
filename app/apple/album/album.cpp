/*
 * Converts albums between the service's JSON and the typed model, and links the tracks of an album
 * to it while reading. Album::fromMap reads the album's own fields and attributes, then has
 * AlbumRelationships::fromMap read artists and tracks, where all tracks are given one shared
 * relationships object holding the artists. Back in Album::fromMap, each such track gets its own
 * copy of that object with a reference to the album added. These steps build on one another, so
 * their order matters: artists before tracks, attributes before the back reference.
 */
#include "app/apple/album/album.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/common/resource_fields.h"
#include "app/apple/song/song_attributes.h"
#include "app/apple/song/song_relationships.h"
#include "utils/dynamic_casts.h"
#include "utils/logger_di.h"

namespace lirva::app::apple {

namespace rj = resource_json;

// After this call `genreNames` holds a list, possibly an empty one, because a value that is no
// list of texts raises before the field is set.
AlbumAttributes AlbumAttributes::fromMap(const Json &map) {
    AlbumAttributes attributes;
    attributes.artistName = rj::text(map, "artistName");
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "AlbumAttributes");
    attributes.contentRating = rj::text(map, "contentRating");
    attributes.copyright = rj::text(map, "copyright");
    attributes.editorialNotes =
        rj::readObject<EditorialNotes>(map, "editorialNotes", "AlbumAttributes");
    QStringList genres;
    for (const QString &name : utils::DynamicCasts::asrList<QString>(rj::at(map, "genreNames"))) {
        genres.push_back(name);
    }
    attributes.genreNames = std::move(genres);
    attributes.isComplete = rj::boolean(map, "isComplete");
    attributes.isSingle = rj::boolean(map, "isSingle");
    attributes.name = rj::text(map, "name");
    attributes.playParams = rj::readObject<PlayParameters>(map, "playParams", "AlbumAttributes");
    attributes.recordLabel = rj::text(map, "recordLabel");
    attributes.releaseDate = rj::text(map, "releaseDate");
    attributes.trackCount = rj::integer(map, "trackCount");
    attributes.url = rj::text(map, "url");
    attributes.isMasteredForItunes = rj::boolean(map, "isMasteredForItunes");
    return attributes;
}

// Writes the public fields under the keys that fromMap reads, so a new field has to be added in
// both places and in operator==. The cached date is left out, since it can be derived again from
// `releaseDate`.
Json AlbumAttributes::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "artwork", artwork);
    rj::put(map, "artistName", artistName);
    rj::put(map, "isSingle", isSingle);
    rj::put(map, "url", url);
    rj::put(map, "isComplete", isComplete);
    // Attributes built in code may have no genres, and reading through an empty optional is
    // undefined, so the key is then left out.
    if (genreNames) {
        rj::putList(map, "genreNames", *genreNames);
    }
    rj::put(map, "trackCount", trackCount);
    rj::put(map, "isMasteredForItunes", isMasteredForItunes);
    rj::put(map, "releaseDate", releaseDate);
    rj::put(map, "name", name);
    rj::put(map, "recordLabel", recordLabel);
    rj::put(map, "copyright", copyright);
    rj::putModel(map, "playParams", playParams);
    rj::putModel(map, "editorialNotes", editorialNotes);
    rj::put(map, "contentRating", contentRating);
    return map;
}

// An exact, case-sensitive comparison. An album without a rating counts as not explicit, because
// an empty optional never equals a value.
bool AlbumAttributes::isExplicit() const {
    return contentRating == QStringLiteral("explicit");
}

// Only a successful parse is cached; a text that fails is tried again at the next call. Since the
// cache is not tied to the text, `releaseDate` has to be final before the first call.
std::optional<QDateTime> AlbumAttributes::releaseDateTime() const {
    if (releaseDateTime_) {
        return releaseDateTime_;
    }
    // The length decides whether there is a day at all: "2021-03-05" has 10 characters and is
    // parsed, "2021-03" with 7 and "2021" with 4 give none.
    if (!releaseDate || releaseDate->size() != 10) {
        return std::nullopt;
    }
    releaseDateTime_ = parseIsoDateTime(*releaseDate);
    return releaseDateTime_;
}

// Strictly later than `now`, so an album dated 5 March is no longer a pre-release from local
// midnight that day. Without a full date the answer is false, even for a year that lies ahead.
bool AlbumAttributes::preRelease(const QDateTime &now) const {
    const std::optional<QDateTime> date = releaseDateTime();
    return date && *date > now;
}

std::optional<QString> AlbumAttributes::releaseDateTimeLocal() const {
    if (const std::optional<QDateTime> date = releaseDateTime()) {
        return formatYearMonthDay(*date);
    }
    return releaseDate;
}

// The cached date takes no part, so an album whose date was already parsed still equals one whose
// date was not.
bool AlbumAttributes::operator==(const AlbumAttributes &other) const {
    return artwork == other.artwork && artistName == other.artistName &&
           isSingle == other.isSingle && url == other.url && isComplete == other.isComplete &&
           genreNames == other.genreNames && trackCount == other.trackCount &&
           isMasteredForItunes == other.isMasteredForItunes && releaseDate == other.releaseDate &&
           name == other.name && recordLabel == other.recordLabel && copyright == other.copyright &&
           playParams == other.playParams && editorialNotes == other.editorialNotes &&
           contentRating == other.contentRating;
}

std::optional<Album> Album::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    Album album;
    album.readResource(map);
    // A missing id is only logged. The album is still returned, so callers that look albums up by
    // id have to allow for none.
    if (!album.id) {
        utils::LoggerDi::logger(QStringLiteral("Album"))
            .i(QStringLiteral("Relationships error: id == null"), QStringLiteral("Album"));
    }
    // Must come before the relationships, because the back reference given to the tracks copies
    // these attributes.
    album.attributes = rj::readObject<AlbumAttributes>(map, "attributes", "Album");
    if (const Json *relationships = rj::object(map, "relationships", "Album")) {
        auto parsed = std::make_shared<AlbumRelationships>(
            AlbumRelationships::fromMap(*relationships, context));
        album.relationships = parsed;
        if (parsed->tracks && parsed->tracks->data) {
            // Each track points back at the album it was listed in.
            Album backReference;
            // `relationships` stays unset on purpose: with it, the path would run from album to
            // track and back to the same relationships, and toMap or a comparison that follows it
            // would not end.
            backReference.id = album.id;
            backReference.href = album.href;
            backReference.type = album.type;
            backReference.attributes = album.attributes;
            AlbumRelationship albums;
            albums.data.push_back(std::move(backReference));
            for (const SongPtr &track : *parsed->tracks->data) {
                // Tracks that already name their albums keep them, which also covers a track
                // object listed twice.
                if (!track->relationships || track->relationships->albums) {
                    continue;
                }
                // The tracks still share one const relationships object at this point, so it is
                // copied, extended and swapped in for this track alone.
                auto relationshipsOfTrack =
                    std::make_shared<SongRelationships>(*track->relationships);
                relationshipsOfTrack->albums = albums;
                track->relationships = std::move(relationshipsOfTrack);
            }
        }
    }
    return album;
}

Album Album::fromDtoMap(const Json &map) {
    Album album;
    album.readResource(map);
    if (!album.id) {
        utils::LoggerDi::logger(QStringLiteral("Album"))
            .i(QStringLiteral("fromDtoJson error: id == null"), QStringLiteral("Album"));
    }
    return album;
}

Json Album::toMap() const {
    return resourceMap(attributes, relationships);
}

// `relationships` is a shared pointer, whose own == would compare addresses; sameValue is used in
// its place.
bool Album::operator==(const Album &other) const {
    return href == other.href && id == other.id && type == other.type &&
           attributes == other.attributes && sameValue(relationships, other.relationships);
}

// Reads the artists first, because the tracks are handed the same pointer below.
AlbumRelationships AlbumRelationships::fromMap(const Json &map, const ReadContext &context) {
    AlbumRelationships relationships;
    relationships.artists =
        rj::readShared<ArtistRelationship>(map, "artists", "AlbumRelationships", context);
    if (const Json *tracks = rj::object(map, "tracks", "AlbumRelationships")) {
        relationships.tracks = TrackRelationship::fromMap(*tracks, context);
        if (relationships.tracks->data) {
            // One object serves all tracks: an album with 12 tracks has 12 pointers to a single
            // SongRelationships. It is made even when the album has no artists, since
            // Album::fromMap skips tracks without relationships when it adds the back reference.
            SongRelationships shared;
            shared.artists = relationships.artists;
            auto sharedRelationships = std::make_shared<const SongRelationships>(shared);
            for (const SongPtr &track : *relationships.tracks->data) {
                track->relationships = sharedRelationships;
            }
        }
    }
    relationships.genres = rj::readObject<GenreRelationship>(map, "genres", "AlbumRelationships");
    return relationships;
}

Json AlbumRelationships::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "artists", artists);
    rj::putModel(map, "tracks", tracks);
    rj::putModel(map, "genres", genres);
    return map;
}

bool AlbumRelationships::operator==(const AlbumRelationships &other) const {
    return sameValue(artists, other.artists) && tracks == other.tracks && genres == other.genres;
}

} // namespace lirva::app::apple
