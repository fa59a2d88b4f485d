/*
 * Reads curators and the lists that hold them, and writes them back as JSON. Curator::fromMap
 * reads the common resource fields, then the attributes, then the relationships, whose playlists
 * are parsed with the same ReadContext. A list has two written forms: toMap for its data and
 * toSync for the ids alone, which a playlist uses when it writes its own sync form.
 */
#include "app/apple/curator/curator.h"

#include "app/apple/common/resource_fields.h"
#include "app/apple/curator/curator_lists.h"

namespace lirva::app::apple {

namespace rj = resource_json;

CuratorAttributes CuratorAttributes::fromMap(const Json &map) {
    CuratorAttributes attributes;
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "CuratorAttributes");
    attributes.editorialNotes =
        rj::readObject<EditorialNotes>(map, "editorialNotes", "CuratorAttributes");
    attributes.url = rj::text(map, "url");
    attributes.name = rj::text(map, "name");
    return attributes;
}

Json CuratorAttributes::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "artwork", artwork);
    rj::putModel(map, "editorialNotes", editorialNotes);
    rj::put(map, "url", url);
    rj::put(map, "name", name);
    return map;
}

CuratorRelationships CuratorRelationships::fromMap(const Json &map, const ReadContext &context) {
    CuratorRelationships relationships;
    // The context travels on into each playlist, so that songs found further down still get the
    // storefronts and the genre sink of the original read.
    relationships.playlists =
        rj::readObject<PlaylistRelationship>(map, "playlists", "CuratorRelationships", context);
    return relationships;
}

Json CuratorRelationships::toMap() const {
    Json map = Json::object();
    rj::putModel(map, "playlists", playlists);
    return map;
}

std::optional<Curator> Curator::fromMap(const Json &map, const ReadContext &context) {
    // Only null is turned away here; any other value goes on to readResource.
    if (map.is_null()) {
        return std::nullopt;
    }
    Curator curator;
    curator.readResource(map);
    curator.attributes = rj::readObject<CuratorAttributes>(map, "attributes", "Curator");
    curator.relationships =
        rj::readObject<CuratorRelationships>(map, "relationships", "Curator", context);
    return curator;
}

Json Curator::toMap() const {
    return resourceMap(attributes, relationships);
}

CuratorRelationship CuratorRelationship::fromMap(const Json &map, const ReadContext &context) {
    CuratorRelationship relationship;
    // An absent or null "data" leaves the optional empty, which toSync tells apart from a list
    // that is present.
    if (const Json *data = rj::strictList(map, "data", "CuratorRelationship")) {
        relationship.data = rj::readObjects(
            *data, [&context](const Json &element) { return Curator::fromMap(element, context); });
    }
    relationship.readLinks(map);
    return relationship;
}

Json CuratorRelationship::toMap() const {
    return rj::dataMap(data);
}

Json CuratorRelationship::toSync() const {
    Json map = Json::object();
    // No list writes no key, while an empty list writes "data" as [].
    if (data) {
        Json ids = Json::array();
        for (const Curator &curator : *data) {
            // Every curator adds one entry, so the ids keep the order and the length of the list.
            // Two curators with the ids "a" and "b" give {"data": ["a", "b"]}.
            ids.push_back(rj::textJson(curator.id));
        }
        map["data"] = std::move(ids);
    }
    return map;
}

} // namespace lirva::app::apple
