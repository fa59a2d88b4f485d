/*
 * Reads and writes the fields that resources, relationships and list responses have in common,
 * leaving the JSON lookups to `resource_json`. `readResponse` builds on `readLinks`, and `offset`
 * gives a result only after `next` has been filled. Responses with raw entries are decoded here
 * through `readLinks` alone, so their `errors` stays unset instead of becoming an empty list.
 */
#include "app/apple/common/resource.h"

#include "app/apple/common/isrc_key.h"
#include "utils/dynamic_casts.h"

#include <QtCore/QRegularExpression>

namespace lirva::app::apple {

namespace rj = resource_json;

std::optional<QString> isrcKey(const std::optional<QString> &isrc) {
    if (!isrc) {
        return std::nullopt;
    }
    const QString trimmed = isrc->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed.toUpper();
}

void Resource::readResource(const Json &map) {
    id = rj::text(map, "id");
    type = rj::text(map, "type");
    href = rj::text(map, "href");
}

void Resource::writeResource(Json &map) const {
    rj::put(map, "id", id);
    rj::put(map, "type", type);
    rj::put(map, "href", href);
}

void Relationship::readLinks(const Json &map) {
    href = rj::text(map, "href");
    next = rj::text(map, "next");
}

void ResponseRoot::readLinks(const Json &map) {
    href = rj::text(map, "href");
    next = rj::text(map, "next");
}

void ResponseRoot::readResponse(const Json &map) {
    readLinks(map);
    rj::ignoreResults(map);
    rj::dropErrors(map);
    errors.emplace();
}

// A `next` containing "offset=25&limit=10" matches as "offset=25", and removing the prefix leaves
// "25". An absent `next` is searched as an empty text, which cannot match.
std::optional<QString> ResponseRoot::offset() const {
    static const QRegularExpression pattern(QStringLiteral("(offset=\\d+)"));
    const QRegularExpressionMatch match = pattern.match(next.value_or(QString()));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).remove(QStringLiteral("offset="));
}

std::optional<RelationshipResponse> RelationshipResponse::fromMap(const Json &map) {
    if (map.is_null()) {
        return std::nullopt;
    }
    RelationshipResponse response;
    response.data = utils::DynamicCasts::asrList<Json>(rj::at(map, "data"));
    // One element of another kind throws here, so the caller gets no partly valid list.
    for (const Json &element : response.data) {
        rj::requireObjectElement(element, "RelationshipResponse", "data");
    }
    response.readLinks(map);
    return response;
}

// Links are not written, so a response that had them compares unequal to one read back from this
// map.
Json RelationshipResponse::toMap() const {
    Json map = Json::object();
    Json list = Json::array();
    for (const Json &entry : data) {
        list.push_back(entry);
    }
    map["data"] = std::move(list);
    return map;
}

bool RelationshipResponse::operator==(const RelationshipResponse &other) const {
    return href == other.href && next == other.next && data == other.data && errors == other.errors;
}

} // namespace lirva::app::apple
