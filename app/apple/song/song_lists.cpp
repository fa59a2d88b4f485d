/*
 * Reads song lists from JSON and writes them back, for a service response and for a tracks
 * relationship. Both readers pass over elements that give no song and read the remaining fields
 * after the list. An absent list stays apart from an empty one throughout. The sync form is a
 * reduced output made of ISRC values alone.
 */
#include "app/apple/song/song_lists.h"

#include "app/apple/common/resource_fields.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::apple {

namespace rj = resource_json;

std::optional<SongResponse> SongResponse::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    SongResponse response;
    if (const Json *data = rj::strictList(map, "data", "SongResponse")) {
        // Set before the loop, so a list that is empty or whose elements are all skipped still
        // reads as present, with no songs.
        response.data.emplace();
        response.data->reserve(data->size());
        for (const Json &element : *data) {
            if (!rj::isObjectElement(element)) {
                continue;
            }
            if (SongPtr song = Song::fromMap(element, context)) {
                response.data->push_back(std::move(song));
            }
        }
        response.lastPageLoaded = false;
    }
    response.readResponse(map);
    return response;
}

Json SongResponse::toMap() const {
    return rj::dataMap(data);
}

// `lastPageLoaded` takes no part, so two responses that differ only in paging progress are equal.
bool SongResponse::operator==(const SongResponse &other) const {
    return href == other.href && next == other.next && sameValues(data, other.data) &&
           errors == other.errors;
}

TrackRelationship TrackRelationship::fromMap(const Json &map, const ReadContext &context) {
    TrackRelationship relationship;
    if (const Json *data = rj::strictList(map, "data", "TrackRelationship")) {
        relationship.data.emplace();
        relationship.data->reserve(data->size());
        for (const Json &element : *data) {
            readElement(element, context, *relationship.data);
        }
    }
    relationship.readLinks(map);
    if (const Json *meta = utils::DynamicCasts::asMap(rj::at(map, "meta"))) {
        relationship.meta = RelationshipMeta::fromMap(*meta);
    }
    return relationship;
}

void TrackRelationship::readElement(const Json &element, const ReadContext &context,
                                    std::vector<SongPtr> &songs) {
    // Text must be tested before the object check, which would otherwise drop the bare ISRCs.
    if (element.is_string()) {
        songs.push_back(Song::placeholder(QString::fromStdString(element.get<std::string>())));
        return;
    }
    if (!rj::isObjectElement(element)) {
        return;
    }
    if (SongPtr song = Song::fromMap(element, context)) {
        songs.push_back(std::move(song));
    }
}

Json TrackRelationship::toMap() const {
    Json map = Json::object();
    rj::putModels(map, "data", data);
    // A link holding the word "null" as text counts as no next page and is not written.
    if (next && *next != QStringLiteral("null")) {
        map["next"] = next->toStdString();
    }
    rj::put(map, "href", href);
    return map;
}

Json TrackRelationship::toSync() const {
    Json map = Json::object();
    // Without a list the result has no "data" key, while a list without one playable song gives an
    // empty array.
    if (!data) {
        return map;
    }
    Json list = Json::array();
    for (const SongPtr &song : *data) {
        // The order of the tests guards the reads: `attributes` is checked before anything in it
        // is used, here and in the push below.
        const bool playable = song->attributes && song->attributes->durationInMillis &&
                              song->attributes->playParams &&
                              song->loadedIsrc != LoadedState::unavailable;
        if (playable) {
            list.push_back(rj::textJson(song->attributes->isrc));
        }
    }
    map["data"] = std::move(list);
    return map;
}

} // namespace lirva::app::apple
