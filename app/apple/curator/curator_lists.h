#pragma once

#include "app/apple/curator/curator.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

struct CuratorRelationship : Relationship {
    std::optional<std::vector<Curator>> data;

    // Elements that are no object are logged and skipped.
    [[nodiscard]] static CuratorRelationship fromMap(const Json &map, const ReadContext &context);
    // Only "data".
    [[nodiscard]] Json toMap() const;
    // {"data": the curators' ids}.
    [[nodiscard]] Json toSync() const;
    bool operator==(const CuratorRelationship &other) const { return sameRelationship(other); }
};

} // namespace lirva::app::apple
