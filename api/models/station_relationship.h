#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Station;

// One page of related stations.
struct StationRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Station>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    StationRelationship();
    StationRelationship(const StationRelationship &other);
    StationRelationship(StationRelationship &&other) noexcept;
    StationRelationship &operator=(const StationRelationship &other);
    StationRelationship &operator=(StationRelationship &&other) noexcept;
    ~StationRelationship();

    LIRVA_API_MODEL(StationRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &StationRelationship::href), field("meta", &StationRelationship::meta),
            field("next", &StationRelationship::next), field("data", &StationRelationship::data)};
    }
};

} // namespace lirva::api::models
