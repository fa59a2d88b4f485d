#include "app/apple/station/station.h"

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

std::vector<Station> stationReadList(const Json &list, std::string_view model) {
    std::vector<Station> stations;
    stations.reserve(list.size());
    for (const Json &element : list) {
        rj::requireObjectElement(element, model, "data");
        stations.push_back(Station::fromMap(element));
    }
    return stations;
}

Json stationWriteList(const std::vector<Station> &stations) {
    Json list = Json::array();
    for (const Station &station : stations) {
        list.push_back(station.toMap());
    }
    return list;
}

} // namespace

StationAttributes StationAttributes::fromMap(const Json &map) {
    StationAttributes attributes;
    if (const Json *artwork = rj::object(map, "artwork", "StationAttributes")) {
        attributes.artwork = Artwork::fromMap(*artwork);
    }
    attributes.durationInMillis = rj::integer(map, "durationInMillis");
    if (const Json *notes = rj::object(map, "editorialNotes", "StationAttributes")) {
        attributes.editorialNotes = EditorialNotes::fromMap(*notes);
    }
    attributes.episodeNumber = rj::integer(map, "episodeNumber");
    attributes.isLive = rj::boolean(map, "isLive");
    attributes.name = rj::text(map, "name");
    attributes.url = rj::text(map, "url");
    return attributes;
}

Json StationAttributes::toMap() const {
    Json map = Json::object();
    rj::put(map, "url", url);
    if (artwork) {
        map["artwork"] = artwork->toMap();
    }
    rj::put(map, "durationInMillis", durationInMillis);
    if (editorialNotes) {
        map["editorialNotes"] = editorialNotes->toMap();
    }
    rj::put(map, "episodeNumber", episodeNumber);
    rj::put(map, "isLive", isLive);
    rj::put(map, "name", name);
    return map;
}

Station Station::fromMap(const Json &map) {
    Station station;
    station.readResource(map);
    if (const Json *attributes = rj::object(map, "attributes", "Station")) {
        station.attributes = StationAttributes::fromMap(*attributes);
    }
    return station;
}

Json Station::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
    if (attributes) {
        map["attributes"] = attributes->toMap();
    }
    return map;
}

StationRelationship StationRelationship::fromMap(const Json &map) {
    StationRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "StationRelationship")) {
        relationship.data = stationReadList(*data, "StationRelationship");
    }
    relationship.readLinks(map);
    return relationship;
}

Json StationRelationship::toMap() const {
    Json map = Json::object();
    map["data"] = stationWriteList(data);
    return map;
}

std::optional<StationResponse> StationResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    StationResponse response;
    if (const Json *data = rj::lenientList(map, "data")) {
        response.data = stationReadList(*data, "StationResponse");
    }
    response.readLinks(map);
    rj::ignoreResults(map);
    rj::dropErrors(map);
    response.errors.emplace();
    response.lastPageLoaded = false;
    return response;
}

Json StationResponse::toMap() const {
    Json map = Json::object();
    if (data) {
        map["data"] = stationWriteList(*data);
    }
    return map;
}

} // namespace lirva::app::apple
