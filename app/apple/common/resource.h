#pragma once

#include "app/apple/common/resource_values.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::apple {

// Base of every catalogue resource (song, album, artist, playlist, station,
// curator, genre, recommendation).
class Resource {
public:
    Resource() = default;
    Resource(const Resource &) = default;
    Resource &operator=(const Resource &) = default;
    Resource(Resource &&) = default;
    Resource &operator=(Resource &&) = default;
    virtual ~Resource() = default;

    std::optional<QString> href;
    std::optional<QString> id;
    // The service's resource type: "songs", "albums", "playlists", ...
    std::optional<QString> type;

    // The map form of the concrete resource.
    [[nodiscard]] virtual Json toMap() const = 0;

protected:
    [[nodiscard]] bool sameResource(const Resource &other) const {
        return id == other.id && href == other.href && type == other.type;
    }
    void readResource(const Json &map);
    // Writes "id", "type" and "href", in that order; absent ones not at all.
    void writeResource(Json &map) const;
    // The whole map form of a resource: its own keys as above, then
    // "attributes" and "relationships" (absent ones not at all). Defined
    // with the reading and writing steps, in resource_fields.h.
    template <typename Attributes>
    [[nodiscard]] Json resourceMap(const Attributes &attributes) const;
    template <typename Attributes, typename Relationships>
    [[nodiscard]] Json resourceMap(const Attributes &attributes,
                                   const Relationships &relationships) const;
};

// Base of one relationship of a resource (its "data" is the subclass's).
struct Relationship {
    std::optional<QString> href;
    std::optional<QString> next;
    // Not in JSON: true once no further page exists.
    std::optional<bool> lastPageLoaded;
    std::optional<RelationshipMeta> meta;

    [[nodiscard]] bool sameRelationship(const Relationship &other) const {
        return href == other.href && next == other.next && meta == other.meta;
    }
    void readLinks(const Json &map);
};

// Base of a list response of the service.
struct ResponseRoot {
    std::optional<QString> href;
    std::optional<QString> next;
    // Never filled from JSON: the service's "error" entries are logged and dropped.
    std::optional<std::vector<Json>> errors;
    // Not in JSON: set once every page was appended to the first response.
    std::optional<bool> lastPageLoaded;

    // The number after "offset=" in `next`, as a text; none without one.
    [[nodiscard]] std::optional<QString> offset() const;
    void readLinks(const Json &map);
    // The links, then the entries a decoded response never keeps ("results",
    // "error"): logged and dropped, leaving `errors` empty.
    void readResponse(const Json &map);
};

// A response whose entries stay raw objects for the caller to interpret.
struct RelationshipResponse : ResponseRoot {
    std::vector<Json> data;

    // None for null; "data" is required (utils::RequiredException) and every
    // element must be an object.
    [[nodiscard]] static std::optional<RelationshipResponse> fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const RelationshipResponse &other) const;
};

// Equality of two shared values: both absent, or both present and equal.
template <typename T>
[[nodiscard]] bool sameValue(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b) {
    if (a == b) {
        return true;
    }
    return a && b && *a == *b;
}

// Element-wise equality of two lists of shared values.
template <typename T>
[[nodiscard]] bool sameValues(const std::vector<std::shared_ptr<T>> &a,
                              const std::vector<std::shared_ptr<T>> &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

template <typename T>
[[nodiscard]] bool sameValues(const std::optional<std::vector<std::shared_ptr<T>>> &a,
                              const std::optional<std::vector<std::shared_ptr<T>>> &b) {
    if (!a || !b) {
        return !a && !b;
    }
    return sameValues(*a, *b);
}

} // namespace lirva::app::apple
