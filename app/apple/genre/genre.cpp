/*
 * Reads and writes single genres, the genre list attached to another resource and the catalogue's
 * genre response. The two lists differ in strictness: a relationship may lack "data", while the
 * response cannot be read without it. Both hand each element to Genre::fromMap and then read their
 * links.
 */
#include "app/apple/genre/genre.h"

#include "app/apple/common/resource_fields.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::apple {

namespace rj = resource_json;

Genre Genre::fromMap(const Json &map) {
    Genre genre;
    genre.readResource(map);
    // An attributes object without a name still sets the attributes, with an empty name; an absent
    // or null one leaves them unset.
    if (const Json *attributes = rj::object(map, "attributes", "Genre")) {
        genre.attributes = GenreAttributes{rj::text(*attributes, "name")};
    }
    return genre;
}

Json Genre::toMap() const {
    Json map = Json::object();
    writeResource(map);
    if (attributes) {
        Json attributesMap = Json::object();
        rj::put(attributesMap, "name", attributes->name);
        // Written even when the name is empty, as {}, so that reading it back sets the attributes
        // again.
        map["attributes"] = std::move(attributesMap);
    }
    return map;
}

GenreRelationship GenreRelationship::fromMap(const Json &map) {
    GenreRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "GenreRelationship")) {
        relationship.data = rj::readEach(*data, "GenreRelationship", "data", &Genre::fromMap);
    }
    relationship.readLinks(map);
    return relationship;
}

Json GenreRelationship::toMap() const {
    Json map = Json::object();
    rj::putModels(map, "data", data);
    return map;
}

std::optional<GenresResponse> GenresResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    GenresResponse response;
    // A missing list raises here, before any genre is read.
    const std::vector<Json> data = utils::DynamicCasts::asrList<Json>(rj::at(map, "data"));
    response.data.reserve(data.size());
    for (const Json &element : data) {
        // One element that is not an object fails the whole response; no partial list is returned.
        response.data.push_back(Genre::fromMap(utils::DynamicCasts::asrMap(element)));
    }
    response.readLinks(map);
    return response;
}

Json GenresResponse::toMap() const {
    Json map = Json::object();
    // The key is written for an empty list too, since fromMap requires it.
    map["data"] = rj::mapList(data);
    return map;
}

std::string GenresResponse::toJson() const {
    return utils::JsonSync::encode(toMap());
}

} // namespace lirva::app::apple
