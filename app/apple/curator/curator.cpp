#include "app/apple/curator/curator.h"

#include "app/apple/curator/curator_lists.h"

namespace lirva::app::apple {

namespace rj = resource_json;

CuratorAttributes CuratorAttributes::fromMap(const Json &map) {
    CuratorAttributes attributes;
    if (const Json *artwork = rj::object(map, "artwork", "CuratorAttributes")) {
        attributes.artwork = Artwork::fromMap(*artwork);
    }
    if (const Json *notes = rj::object(map, "editorialNotes", "CuratorAttributes")) {
        attributes.editorialNotes = EditorialNotes::fromMap(*notes);
    }
    attributes.url = rj::text(map, "url");
    attributes.name = rj::text(map, "name");
    return attributes;
}

Json CuratorAttributes::toMap() const {
    Json map = Json::object();
    if (artwork) {
        map["artwork"] = artwork->toMap();
    }
    if (editorialNotes) {
        map["editorialNotes"] = editorialNotes->toMap();
    }
    rj::put(map, "url", url);
    rj::put(map, "name", name);
    return map;
}

CuratorRelationships CuratorRelationships::fromMap(const Json &map, const ReadContext &context) {
    CuratorRelationships relationships;
    if (const Json *playlists = rj::object(map, "playlists", "CuratorRelationships")) {
        relationships.playlists = PlaylistRelationship::fromMap(*playlists, context);
    }
    return relationships;
}

Json CuratorRelationships::toMap() const {
    Json map = Json::object();
    if (playlists) {
        map["playlists"] = playlists->toMap();
    }
    return map;
}

std::optional<Curator> Curator::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    Curator curator;
    curator.readResource(map);
    if (const Json *attributes = rj::object(map, "attributes", "Curator")) {
        curator.attributes = CuratorAttributes::fromMap(*attributes);
    }
    if (const Json *relationships = rj::object(map, "relationships", "Curator")) {
        curator.relationships = CuratorRelationships::fromMap(*relationships, context);
    }
    return curator;
}

Json Curator::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (attributes) {
        map["attributes"] = attributes->toMap();
    }
    if (relationships) {
        map["relationships"] = relationships->toMap();
    }
    return map;
}

CuratorRelationship CuratorRelationship::fromMap(const Json &map, const ReadContext &context) {
    CuratorRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "CuratorRelationship")) {
        relationship.data.emplace();
        for (const Json &element : *data) {
            if (!rj::isObjectElement(element)) {
                continue;
            }
            if (std::optional<Curator> curator = Curator::fromMap(element, context)) {
                relationship.data->push_back(std::move(*curator));
            }
        }
    }
    relationship.readLinks(map);
    return relationship;
}

Json CuratorRelationship::toMap() const {
    Json map = Json::object();
    if (data) {
        Json list = Json::array();
        for (const Curator &curator : *data) {
            list.push_back(curator.toMap());
        }
        map["data"] = std::move(list);
    }
    return map;
}

Json CuratorRelationship::toSync() const {
    Json map = Json::object();
    if (data) {
        Json ids = Json::array();
        for (const Curator &curator : *data) {
            ids.push_back(rj::textJson(curator.id));
        }
        map["data"] = std::move(ids);
    }
    return map;
}

} // namespace lirva::app::apple
