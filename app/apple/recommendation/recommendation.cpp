/*
 * Reads recommendations from JSON into resources and writes part of them back. The reading is
 * recursive: a response holds recommendations, a recommendation holds relationships, and these may
 * hold a nested response that is read the same way. The read context is handed down all the way to
 * the albums and playlists. Unusable parts of a recommendation tend to be left out, whereas the
 * list of a response is read strictly.
 */
#include "app/apple/recommendation/recommendation.h"

#include "app/apple/common/resource_fields.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::apple {

namespace rj = resource_json;

RecommendationAttributes RecommendationAttributes::fromMap(const Json &map) {
    RecommendationAttributes attributes;
    attributes.isGroupRecommendation = rj::boolean(map, "isGroupRecommendation");
    attributes.nextUpdateDate = rj::text(map, "nextUpdateDate");
    attributes.reason = rj::text(map, "reason");
    attributes.resourceTypes = rj::textList(map, "resourceTypes");
    if (const Json &title = rj::at(map, "title"); title.is_object()) {
        attributes.title = RecommendationTitle{rj::text(title, "stringForDisplay")};
    }
    return attributes;
}

RecommendationRelationship RecommendationRelationship::fromMap(const Json &map,
                                                               const ReadContext &context) {
    RecommendationRelationship relationship;
    if (const Json *data = rj::lenientList(map, "data")) {
        for (const Json &element : *data) {
            if (!rj::isObjectElement(element)) {
                continue;
            }
            const std::optional<QString> type = rj::text(element, "type");
            // An element without a type equals none of these names and is dropped, like one of an
            // unknown kind. The kept elements stay in the order of the JSON, with the three kinds
            // mixed.
            if (type == QStringLiteral("playlists")) {
                relationship.data.emplace_back(Playlist::fromMap(element, context));
            } else if (type == QStringLiteral("albums")) {
                // Album reading can yield nothing; such an element is skipped, so the list may be
                // shorter than the JSON array.
                if (std::optional<Album> album = Album::fromMap(element, context)) {
                    relationship.data.emplace_back(std::move(*album));
                }
            } else if (type == QStringLiteral("stations")) {
                relationship.data.emplace_back(Station::fromMap(element));
            }
        }
    }
    relationship.readLinks(map);
    relationship.lastPageLoaded = false;
    return relationship;
}

Json RecommendationRelationship::toJson() const {
    Json map = Json::object();
    rj::put(map, "href", href);
    Json list = Json::array();
    for (const RecommendedResource &resource : data) {
        // The generic lambda is compiled for each alternative of the variant, so a newly added
        // kind needs a toMap as well as a branch in fromMap, without which it would never be read.
        list.push_back(std::visit([](const auto &item) { return item.toMap(); }, resource));
    }
    // Written even when no resource was kept, as an empty array.
    map["data"] = std::move(list);
    return map;
}

Json RecommendationRootMeta::toMap() const {
    Json map = Json::object();
    map["account"] = rj::textJson(account);
    return map;
}

std::optional<Recommendation> Recommendation::fromMap(const Json &map, const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    Recommendation recommendation;
    recommendation.readResource(map);
    // Comes after readResource so that the value set here, with its "null" fallback, is the one
    // that stays.
    recommendation.id = rj::text(map, "id").value_or(QStringLiteral("null"));
    if (const Json *attributes = rj::lenientObject(map, "attributes")) {
        recommendation.attributes = RecommendationAttributes::fromMap(*attributes);
    }
    if (const Json *relationships = rj::lenientObject(map, "relationships")) {
        // Held by a pointer because the relationships can contain further recommendations, and a
        // type cannot hold itself by value. The object is const, so copies of a recommendation can
        // share it without one changing the other.
        recommendation.relationships = std::make_shared<const RecommendationRelationships>(
            RecommendationRelationships::fromMap(*relationships, context));
    }
    return recommendation;
}

Json Recommendation::toMap() const {
    Json map = Json::object();
    writeResource(map);
    // Of the relationships just `contents` is written. The nested recommendations of a group are
    // not, so they are lost when the result is read back.
    if (relationships && relationships->contents) {
        map["relationships"] = Json{{"contents", relationships->contents->toJson()}};
    }
    return map;
}

QString Recommendation::toString() const {
    return QStringLiteral("Data { id: ") + id.value_or(QStringLiteral("null")) +
           QStringLiteral(", type: ") + type.value_or(QStringLiteral("null")) + QStringLiteral("}");
}

bool Recommendation::operator==(const Recommendation &other) const {
    return sameResource(other) && attributes == other.attributes &&
           sameValue(relationships, other.relationships);
}

std::optional<RecommendationResponse> RecommendationResponse::fromMap(const Json &map,
                                                                      const ReadContext &context) {
    if (map.is_null()) {
        return std::nullopt;
    }
    RecommendationResponse response;
    // Without a list `data` stays unset, which differs from the empty list that an empty array
    // gives.
    if (const Json *data = rj::strictList(map, "data", "RecommendationResponse")) {
        response.data = rj::readObjects(*data, [&context](const Json &element) {
            return Recommendation::fromMap(element, context);
        });
    }
    response.readResponse(map);
    if (const Json &meta = rj::at(map, "meta"); meta.is_object()) {
        // A "meta" object without an account still sets `meta`, with the account inside it unset;
        // no "meta" object leaves the whole member unset.
        response.meta = RecommendationRootMeta{rj::text(meta, "account")};
    }
    response.lastPageLoaded = false;
    return response;
}

RecommendationRelationships RecommendationRelationships::fromMap(const Json &map,
                                                                 const ReadContext &context) {
    RecommendationRelationships relationships;
    relationships.contents = rj::readObject<RecommendationRelationship>(
        map, "contents", "RecommendationRelationships", context);
    // This closes the recursion: the nested response reads its own recommendations, which come
    // back here for their relationships. It ends at a level whose JSON has no "recommendations"
    // object.
    if (const Json &nested = rj::at(map, "recommendations"); nested.is_object()) {
        relationships.recommendations = RecommendationResponse::fromMap(nested, context);
    }
    return relationships;
}

} // namespace lirva::app::apple
