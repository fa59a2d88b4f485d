#include "app/apple/genre/genre.h"

#include "utils/dynamic_casts.h"

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

Json genreWriteList(const std::vector<Genre> &genres) {
    Json list = Json::array();
    for (const Genre &genre : genres) {
        list.push_back(genre.toMap());
    }
    return list;
}

} // namespace

Genre Genre::fromMap(const Json &map) {
    Genre genre;
    genre.readResource(map);
    if (const Json *attributes = rj::object(map, "attributes", "Genre")) {
        genre.attributes = GenreAttributes{rj::text(*attributes, "name")};
    }
    return genre;
}

Json Genre::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (attributes) {
        Json attributesMap = Json::object();
        rj::put(attributesMap, "name", attributes->name);
        map["attributes"] = std::move(attributesMap);
    }
    return map;
}

GenreRelationship GenreRelationship::fromMap(const Json &map) {
    GenreRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "GenreRelationship")) {
        relationship.data.emplace();
        for (const Json &element : *data) {
            rj::requireObjectElement(element, "GenreRelationship", "data");
            relationship.data->push_back(Genre::fromMap(element));
        }
    }
    relationship.readLinks(map);
    return relationship;
}

Json GenreRelationship::toMap() const {
    Json map = Json::object();
    if (data) {
        map["data"] = genreWriteList(*data);
    }
    return map;
}

std::optional<GenresResponse> GenresResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    GenresResponse response;
    const std::vector<Json> data = utils::DynamicCasts::asrList<Json>(rj::at(map, "data"));
    response.data.reserve(data.size());
    for (const Json &element : data) {
        response.data.push_back(Genre::fromMap(utils::DynamicCasts::asrMap(element)));
    }
    response.readLinks(map);
    return response;
}

Json GenresResponse::toMap() const {
    Json map = Json::object();
    map["data"] = genreWriteList(data);
    return map;
}

std::string GenresResponse::toJson() const {
    return utils::JsonSync::encode(toMap());
}

} // namespace lirva::app::apple
