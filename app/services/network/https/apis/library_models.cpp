/*
 * Converts library playlists, folders and tracks between JSON and typed models. Reading starts at
 * a response type, which checks each element of "data" and passes it to the model for one entry,
 * which in turn reads its attributes; a null reply gives no response at all. The creation and
 * track requests go the other way and build the nested body the service expects. Field access goes
 * through the resource_json helpers, so how missing or mistyped values are treated is decided
 * there.
 */
#include "app/services/network/https/apis/library_models.h"

#include "app/apple/common/resource_json.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::services::network {

namespace rj = apple::resource_json;

namespace {

// Writes the list of id and type pairs that stands under "data" in request bodies. No entries give
// an empty array, not null.
Json libraryIdentifiers(const std::vector<LibraryResourceIdentifier> &entries) {
    Json list = Json::array();
    for (const LibraryResourceIdentifier &entry : entries) {
        Json item = Json::object();
        item["id"] = entry.id.toStdString();
        item["type"] = entry.type.toStdString();
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace

// Optional parts are set only when their JSON object is present, so an absent artwork or
// playParams stays unset.
LibraryPlaylistAttributes LibraryPlaylistAttributes::fromMap(const Json &map) {
    LibraryPlaylistAttributes attributes;
    attributes.name = rj::text(map, "name");
    if (const Json *artwork = rj::object(map, "artwork", "LibraryPlaylistAttributes")) {
        attributes.artwork = apple::Artwork::fromMap(*artwork);
    }
    if (const Json *play = rj::object(map, "playParams", "LibraryPlaylistAttributes")) {
        attributes.playParams = apple::PlayParameters::fromMap(*play);
    }
    // Accepts two shapes: a plain string becomes notes with only the standard text set, an object
    // is read in full. Anything else, null included, leaves the description unset.
    const Json &description = rj::at(map, "description");
    if (description.is_string()) {
        apple::EditorialNotes notes;
        notes.standard = rj::textOf(description);
        attributes.description = notes;
    } else if (description.is_object()) {
        attributes.description = apple::EditorialNotes::fromMap(description);
    }
    attributes.trackTypes = rj::text(map, "trackTypes");
    attributes.dateAdded = rj::text(map, "dateAdded");
    attributes.playlistType = rj::text(map, "playlistType");
    // canEdit keeps the difference between false and not given, while a missing isPublic below
    // counts as false.
    attributes.canEdit = rj::boolean(map, "canEdit");
    attributes.isPublic = rj::boolean(map, "isPublic").value_or(false);
    return attributes;
}

// Counterpart of fromMap. A description goes out in the form EditorialNotes::toMap gives, even if
// it was read from a plain string.
Json LibraryPlaylistAttributes::toMap() const {
    Json map = Json::object();
    if (artwork) {
        rj::putJson(map, "artwork", artwork->toMap());
    }
    if (playParams) {
        rj::putJson(map, "playParams", playParams->toMap());
    }
    if (description) {
        rj::putJson(map, "description", description->toMap());
    }
    rj::put(map, "name", name);
    rj::put(map, "dateAdded", dateAdded);
    rj::put(map, "playlistType", playlistType);
    rj::put(map, "canEdit", canEdit);
    // Written in every case, because isPublic is a plain bool without an unset state.
    map["isPublic"] = isPublic;
    rj::put(map, "trackTypes", trackTypes);
    return map;
}

std::optional<LibraryPlaylist> LibraryPlaylist::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    LibraryPlaylist playlist;
    // An entry without a readable id gets the text "null", so several such entries share one id;
    // do not take the id as proof of a real one.
    playlist.id = rj::textOf(rj::at(map, "id")).value_or(QStringLiteral("null"));
    playlist.type = rj::text(map, "type");
    playlist.href = rj::text(map, "href");
    if (const Json *attributes = rj::object(map, "attributes", "LibraryPlaylist")) {
        playlist.attributes = LibraryPlaylistAttributes::fromMap(*attributes);
    }
    // Kept as raw JSON and written back unchanged by toMap, so nothing in it has been checked
    // beyond being an object.
    if (const Json *relationships = rj::object(map, "relationships", "LibraryPlaylist")) {
        playlist.relationships = *relationships;
    }
    return playlist;
}

Json LibraryPlaylist::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (attributes) {
        map["attributes"] = attributes->toMap();
    }
    if (relationships) {
        map["relationships"] = *relationships;
    }
    return map;
}

// Reads one page. nullopt means the reply was null; a reply without "data" still gives a response.
std::optional<LibraryPlaylistsResponse> LibraryPlaylistsResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    LibraryPlaylistsResponse response;
    // data is assigned only if the list is there, so a missing list can be told from an empty one
    // by its default value.
    if (const Json *list = rj::strictList(map, "data", "LibraryPlaylistsResponse")) {
        std::vector<LibraryPlaylist> playlists;
        playlists.reserve(list->size());
        for (const Json &element : *list) {
            // Must come before the dereference below: LibraryPlaylist::fromMap returns nullopt for
            // a null element, and dereferencing that would be undefined behaviour.
            rj::requireObjectElement(element, "LibraryPlaylistsResponse", "data");
            playlists.push_back(*LibraryPlaylist::fromMap(element));
        }
        response.data = std::move(playlists);
    }
    response.readLinks(map);
    if (const Json *meta = rj::lenientObject(map, "meta")) {
        response.meta = TotalRootMeta{rj::integer(*meta, "total")};
    }
    rj::dropErrors(map);
    // A single reply starts as not fully loaded. One without a next link is returned by the
    // service as it came, so false does not prove that more pages exist.
    response.lastPageLoaded = false;
    return response;
}

std::optional<LibraryPlaylistsTracksRelationshipResponse>
LibraryPlaylistsTracksRelationshipResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    LibraryPlaylistsTracksRelationshipResponse response;
    const std::vector<Json> list = utils::DynamicCasts::asrList<Json>(rj::at(map, "data"));
    response.data.reserve(list.size());
    // Songs are read with an empty context, so no storefront is known to them here.
    for (const Json &element : list) {
        rj::requireObjectElement(element, "LibraryPlaylistsTracksRelationshipResponse", "data");
        response.data.push_back(apple::Song::fromMap(element, apple::ReadContext{}));
    }
    response.readLinks(map);
    rj::dropErrors(map);
    return response;
}

// Lifts name and dateAdded out of "attributes" into the folder itself; both stay unset when that
// object is absent.
LibraryPlaylistFolders LibraryPlaylistFolders::fromMap(const Json &map) {
    LibraryPlaylistFolders folder;
    folder.id = rj::text(map, "id");
    folder.type = rj::text(map, "type");
    folder.href = rj::text(map, "href");
    if (const Json *attributes = rj::object(map, "attributes", "LibraryPlaylistFolders")) {
        folder.name = rj::text(*attributes, "name");
        folder.dateAdded = rj::text(*attributes, "dateAdded");
    }
    if (const Json *relationships = rj::object(map, "relationships", "LibraryPlaylistFolders")) {
        folder.relationships = *relationships;
    }
    return folder;
}

// Reads no links, in keeping with the folder request, which is not paged.
std::optional<LibraryPlaylistFoldersResponse>
LibraryPlaylistFoldersResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    LibraryPlaylistFoldersResponse response;
    for (const Json &element : utils::DynamicCasts::asrList<Json>(rj::at(map, "data"))) {
        rj::requireObjectElement(element, "LibraryPlaylistFoldersResponse", "data");
        response.data.push_back(LibraryPlaylistFolders::fromMap(element));
    }
    return response;
}

// Both relationships are always written, so a playlist without tracks or parent sends {"data": []}
// for each.
Json LibraryPlaylistCreationRequest::toMap() const {
    Json attributes = Json::object();
    rj::put(attributes, "description", description);
    rj::put(attributes, "name", name);
    Json tracksMap = Json::object();
    tracksMap["data"] = libraryIdentifiers(tracks);
    Json parentMap = Json::object();
    parentMap["data"] = libraryIdentifiers(parent);
    Json relationships = Json::object();
    relationships["tracks"] = std::move(tracksMap);
    relationships["parent"] = std::move(parentMap);
    Json map = Json::object();
    map["attributes"] = std::move(attributes);
    map["relationships"] = std::move(relationships);
    return map;
}

Json LibraryPlaylistFolderCreationRequest::toMap() const {
    Json attributes = Json::object();
    attributes["name"] = name.toStdString();
    Json map = Json::object();
    map["attributes"] = std::move(attributes);
    // The null is dropped by libraryCompact before sending; other users of this map will still see
    // it.
    map["relationships"] = nullptr;
    return map;
}

// Marks every id as type "songs", so it fits catalogue songs only. Order and duplicates are kept:
// ids "1", "1" give two entries.
LibraryPlaylistTracksRequest LibraryPlaylistTracksRequest::fromIds(const QStringList &ids) {
    LibraryPlaylistTracksRequest request;
    for (const QString &id : ids) {
        request.data.push_back({id, QStringLiteral("songs")});
    }
    return request;
}

Json LibraryPlaylistTracksRequest::toMap() const {
    Json map = Json::object();
    map["data"] = libraryIdentifiers(data);
    return map;
}

} // namespace lirva::app::services::network
