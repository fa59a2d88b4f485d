/*
 * Maps rating responses between JSON and structs, and builds the body of a rating write. Reading
 * goes down from the response to its entries and their attributes, and writing rebuilds the same
 * nesting. For requests, toMap builds the JSON tree and toJson encodes that tree as text.
 */
#include "app/apple/rating/rating_models.h"

#include <stdexcept>

namespace lirva::app::apple {

namespace rj = resource_json;

RatingAttributes RatingAttributes::fromJson(const Json &map) {
    return RatingAttributes{rj::integer(map, "value")};
}

Json RatingAttributes::toJson() const {
    Json map = Json::object();
    rj::put(map, "value", value);
    return map;
}

RatingData RatingData::fromJson(const Json &map) {
    RatingData data;
    data.id = rj::text(map, "id");
    data.type = rj::text(map, "type");
    data.href = rj::text(map, "href");
    data.isrc = rj::text(map, "isrc");
    if (const Json *attributes = rj::object(map, "attributes", "RatingData")) {
        data.attributes = RatingAttributes::fromJson(*attributes);
    }
    return data;
}

Json RatingData::toJson() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    rj::put(map, "isrc", isrc);
    // Unset attributes leave the member out, so reading the result gives unset attributes again.
    if (attributes) {
        map["attributes"] = attributes->toJson();
    }
    return map;
}

std::optional<RatingResponse> RatingResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    RatingResponse response;
    if (const Json *data = rj::strictList(map, "data", "RatingResponse")) {
        // Made before the loop so that an empty array becomes an empty list, not an unset one:
        // toJson writes the first as an empty array and throws for the second.
        response.data.emplace();
        for (const Json &element : *data) {
            rj::requireObjectElement(element, "RatingResponse", "data");
            response.data->push_back(RatingData::fromJson(element));
        }
    }
    return response;
}

Json RatingResponse::toJson() const {
    if (!data) {
        throw std::logic_error("RatingResponse.toJson: no data");
    }
    Json list = Json::array();
    for (const RatingData &entry : *data) {
        list.push_back(entry.toJson());
    }
    Json map = Json::object();
    map["data"] = std::move(list);
    return map;
}

Json RatingRequestAttributes::toMap() const {
    Json map = Json::object();
    map["value"] = value;
    return map;
}

std::string RatingRequestAttributes::toJson() const {
    return utils::JsonSync::encode(toMap());
}

Json RatingRequest::toMap() const {
    Json map = Json::object();
    // Nested as a tree through toMap; the text from the attributes' own toJson would end up as a
    // quoted string inside the body. A value of 1 gives
    // {"attributes":{"value":1},"type":"ratings"}.
    map["attributes"] = attributes.toMap();
    map["type"] = type.toStdString();
    return map;
}

std::string RatingRequest::toJson() const {
    return utils::JsonSync::encode(toMap());
}

} // namespace lirva::app::apple
