/*
 * Turns the JSON of albums, track pages and tracks into the model structs. Each fromMap reads its
 * fields by key through the resource_json helpers, and the helpers below add the shared handling
 * of lists, nested objects and page counts. The models nest in a circle (album, track page, item,
 * track, album), so one call recurses as deep as the JSON does. A read error anywhere inside is
 * not caught here and so fails the outermost parse too.
 */
#include "app/services/network/https/apis/spotify_models.h"

#include "app/apple/common/resource_json.h"

namespace lirva::app::services::network::spotify {

namespace rj = apple::resource_json;

namespace {

// The objects of a list, each read by `read`; absent or mistyped lists are
// empty, an element that is no object fails the parse.
template <typename T, typename Read>
std::vector<T> spotifyObjects(const Json &map, std::string_view key, std::string_view model,
                              Read read) {
    std::vector<T> result;
    if (const Json *list = rj::lenientList(map, key)) {
        result.reserve(list->size());
        for (const Json &element : *list) {
            rj::requireObjectElement(element, model, key);
            // The optional can be dereferenced unchecked: the line above has refused anything but
            // an object, and the readers passed in return none only for null.
            result.push_back(*read(element));
        }
    }
    return result;
}

// A page's position or size: a count of tracks, so never negative and
// never near the end of qint64, where the next page's offset would overflow.
std::optional<qint64> spotifyPageCount(const Json &map, std::string_view key) {
    const std::optional<qint64> value = rj::integer(map, key);
    // An absent value passes through as none. Both ends are allowed: 0 and 1,000,000,000 are
    // accepted, -1 and 1,000,000,001 throw.
    if (value && (*value < 0 || *value > kMaxPageCount)) {
        throw apple::ResourceReadError("TracksSpotify", key, "out of range");
    }
    return value;
}

// Gives a null pointer when the key holds no object, so callers must test it before use. The
// pointer is also what lets the model types contain each other.
template <typename T>
std::shared_ptr<const T> spotifyNested(const Json &map, std::string_view key) {
    if (const Json *object = rj::lenientObject(map, key)) {
        if (std::optional<T> value = T::fromMap(*object)) {
            return std::make_shared<const T>(std::move(*value));
        }
    }
    return nullptr;
}

// For values kept without interpreting their type. Returned by value, so the model holds its own
// copy and does not depend on the parsed map.
Json spotifyRaw(const Json &map, std::string_view key) {
    return rj::at(map, key);
}

} // namespace

// Missing values become 0 or an empty string, so a reader cannot tell an absent size from a size
// of 0.
Image Image::fromMap(const Json &map) {
    Image image;
    image.height = rj::integer(map, "height").value_or(0);
    image.url = rj::text(map, "url").value_or(QString());
    image.width = rj::integer(map, "width").value_or(0);
    return image;
}

// Only null gives none; an empty object gives a track with its fields unset, so having a track
// does not mean having an id.
std::optional<TrackSpotify> TrackSpotify::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    TrackSpotify track;
    track.album = spotifyNested<AlbumSpotify>(map, "album");
    track.explicit_ = rj::boolean(map, "explicit");
    // Leaves two cases apart: without the object externalIds is unset, while an object lacking
    // "isrc" sets externalIds with an unset isrc.
    if (const Json *ids = rj::lenientObject(map, "external_ids")) {
        track.externalIds = ExternalIds{rj::text(*ids, "isrc")};
    }
    track.href = rj::text(map, "href");
    track.id = rj::text(map, "id");
    track.name = rj::text(map, "name");
    track.popularity = rj::integer(map, "popularity");
    track.previewUrl = rj::text(map, "previewUrl");
    track.track = rj::boolean(map, "track");
    track.trackNumber = rj::integer(map, "trackNumber");
    track.uri = rj::text(map, "uri");
    return track;
}

std::optional<Item> Item::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    Item item;
    item.id = rj::text(map, "id");
    item.name = rj::text(map, "name");
    item.addedAt = rj::text(map, "addedAt");
    item.isLocal = rj::boolean(map, "isLocal");
    item.primaryColor = spotifyRaw(map, "primaryColor");
    item.track = spotifyNested<TrackSpotify>(map, "track");
    return item;
}

std::optional<TracksSpotify> TracksSpotify::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    TracksSpotify page;
    page.href = rj::text(map, "href").value_or(QString());
    // A page without "items" is still a page, with an empty list.
    page.items = spotifyObjects<Item>(map, "items", "TracksSpotify", Item::fromMap);
    page.limit = spotifyPageCount(map, "limit");
    page.next = spotifyRaw(map, "next");
    page.offset = spotifyPageCount(map, "offset");
    page.previous = spotifyRaw(map, "previous");
    page.total = spotifyPageCount(map, "total");
    return page;
}

std::optional<AlbumSpotify> AlbumSpotify::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    AlbumSpotify album;
    album.href = rj::text(map, "href");
    album.id = rj::text(map, "id");
    // Image::fromMap returns a plain Image, but spotifyObjects dereferences what its reader
    // returns, hence the wrapping in an optional.
    album.images = spotifyObjects<Image>(map, "images", "AlbumSpotify", [](const Json &element) {
        return std::optional<Image>(Image::fromMap(element));
    });
    album.name = rj::text(map, "name");
    // The Web API answers in snake_case, the backend in camelCase.
    album.releaseDate = rj::text(map, "releaseDate");
    // The second spelling is tried only when the first gave nothing, so camelCase wins if both are
    // there.
    if (!album.releaseDate) {
        album.releaseDate = rj::text(map, "release_date");
    }
    album.totalTracks = rj::integer(map, "totalTracks");
    // Tests presence, not value: a totalTracks of 0 is kept, and {"total_tracks": 12} gives 12.
    if (!album.totalTracks) {
        album.totalTracks = rj::integer(map, "total_tracks");
    }
    album.uri = rj::text(map, "uri");
    // A malformed item or an out-of-range count in this page fails the whole album, whereas a
    // missing page only leaves the pointer null.
    album.tracks = spotifyNested<TracksSpotify>(map, "tracks");
    return album;
}

std::optional<TracksResponseSpotify> TracksResponseSpotify::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    TracksResponseSpotify response;
    // The Web API answers null for an id it does not know: that entry is
    // left out, the others stay. Any other entry that is no object fails.
    if (const Json *list = rj::lenientList(map, "tracks")) {
        response.tracks.reserve(list->size());
        for (const Json &element : *list) {
            // Has to come before the object check, which would refuse null. The result may
            // therefore be shorter than the list of ids: for a, b, c with b unknown it holds a and
            // c, so match tracks by id and not by position.
            if (element.is_null()) {
                continue;
            }
            rj::requireObjectElement(element, "TracksResponseSpotify", "tracks");
            // Null was skipped above, so fromMap has a value here.
            response.tracks.push_back(*TrackSpotify::fromMap(element));
        }
    }
    return response;
}

} // namespace lirva::app::services::network::spotify
