#pragma once

#include "app/apple/common/resource.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

struct GenreAttributes {
    std::optional<QString> name;

    bool operator==(const GenreAttributes &) const = default;
};

class Genre final : public Resource {
public:
    std::optional<GenreAttributes> attributes;

    [[nodiscard]] static Genre fromMap(const Json &map);
    [[nodiscard]] Json toMap() const override;
    bool operator==(const Genre &other) const {
        return sameResource(other) && attributes == other.attributes;
    }
};

// The "genres" of songs, albums and artists.
struct GenreRelationship : Relationship {
    std::optional<std::vector<Genre>> data;

    [[nodiscard]] static GenreRelationship fromMap(const Json &map);
    // Only "data"; href and next are not written.
    [[nodiscard]] Json toMap() const;
    bool operator==(const GenreRelationship &other) const { return sameRelationship(other); }
};

// The catalogue's genre list.
struct GenresResponse : ResponseRoot {
    std::vector<Genre> data;

    // None for null; "data" is a required list of objects
    // (utils::RequiredException otherwise).
    [[nodiscard]] static std::optional<GenresResponse> fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    [[nodiscard]] std::string toJson() const;
    bool operator==(const GenresResponse &other) const {
        return href == other.href && next == other.next && data == other.data &&
               errors == other.errors;
    }
};

} // namespace lirva::app::apple
