/*
 * Reads stations and the lists that hold them from JSON and writes them back. The relationship and
 * the response share one element reader but differ in how they take "data": the first asks for it
 * strictly, the second leniently. A station combines the common resource fields, read by its base,
 * with its own attributes.
 */
#include "app/apple/station/station.h"

#include "app/apple/common/resource_fields.h"

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

// `model` names the caller's type to the shared reader, which cannot tell the two kinds of list
// apart by itself.
std::vector<Station> stationReadList(const Json &list, std::string_view model) {
    return rj::readEach(list, model, "data", &Station::fromMap);
}

} // namespace

// Each field is read on its own key, and a new field must be added both here and in `toMap` to
// survive a round trip.
StationAttributes StationAttributes::fromMap(const Json &map) {
    StationAttributes attributes;
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "StationAttributes");
    attributes.durationInMillis = rj::integer(map, "durationInMillis");
    attributes.editorialNotes =
        rj::readObject<EditorialNotes>(map, "editorialNotes", "StationAttributes");
    attributes.episodeNumber = rj::integer(map, "episodeNumber");
    attributes.isLive = rj::boolean(map, "isLive");
    attributes.name = rj::text(map, "name");
    attributes.url = rj::text(map, "url");
    return attributes;
}

Json StationAttributes::toMap() const {
    Json map = Json::object();
    rj::put(map, "url", url);
    rj::putModel(map, "artwork", artwork);
    rj::put(map, "durationInMillis", durationInMillis);
    rj::putModel(map, "editorialNotes", editorialNotes);
    rj::put(map, "episodeNumber", episodeNumber);
    rj::put(map, "isLive", isLive);
    rj::put(map, "name", name);
    return map;
}

Station Station::fromMap(const Json &map) {
    Station station;
    // Fills the part held by the base class; the attributes are read separately because their type
    // belongs to the station.
    station.readResource(map);
    station.attributes = rj::readObject<StationAttributes>(map, "attributes", "Station");
    return station;
}

Json Station::toMap() const {
    return resourceMap(attributes);
}

StationRelationship StationRelationship::fromMap(const Json &map) {
    StationRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "StationRelationship")) {
        relationship.data = stationReadList(*data, "StationRelationship");
    }
    // Read whether or not "data" was there, so a relationship can carry links alone.
    relationship.readLinks(map);
    return relationship;
}

Json StationRelationship::toMap() const {
    return rj::dataMap(data);
}

std::optional<StationResponse> StationResponse::fromMap(const Json &map) {
    // The shared reader handles the response around the list and calls the lambda for the list
    // itself. No value from the lambda means no usable list, which stays distinct from an empty
    // one.
    return rj::readListResponse<StationResponse>(
        map, [](const Json &listed) -> std::optional<std::vector<Station>> {
            if (const Json *data = rj::lenientList(listed, "data")) {
                return stationReadList(*data, "StationResponse");
            }
            return std::nullopt;
        });
}

Json StationResponse::toMap() const {
    return rj::dataMap(data);
}

} // namespace lirva::app::apple
