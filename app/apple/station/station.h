#pragma once

#include "app/apple/common/resource.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

struct StationAttributes {
    std::optional<Artwork> artwork;
    std::optional<qint64> durationInMillis;
    std::optional<EditorialNotes> editorialNotes;
    std::optional<qint64> episodeNumber;
    std::optional<bool> isLive;
    std::optional<QString> name;
    std::optional<QString> url;

    [[nodiscard]] static StationAttributes fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const StationAttributes &) const = default;
};

// A radio station: a song's or an artist's, or a recommended one.
class Station final : public Resource {
public:
    std::optional<StationAttributes> attributes;

    [[nodiscard]] static Station fromMap(const Json &map);
    [[nodiscard]] Json toMap() const override;
    bool operator==(const Station &other) const {
        return sameResource(other) && attributes == other.attributes;
    }
};

// The "station" of songs and artists.
struct StationRelationship : Relationship {
    std::vector<Station> data;

    // "data" absent is an empty list; present, it must be a list of objects.
    [[nodiscard]] static StationRelationship fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const StationRelationship &other) const { return sameRelationship(other); }
};

struct StationResponse : ResponseRoot {
    std::optional<std::vector<Station>> data;

    // None for null; a "data" that is no list is logged and read as none.
    [[nodiscard]] static std::optional<StationResponse> fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const StationResponse &other) const {
        return href == other.href && next == other.next && data == other.data &&
               errors == other.errors;
    }
};

} // namespace lirva::app::apple
