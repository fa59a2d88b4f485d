#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Curator;

// One page of related curators.
struct CuratorRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Curator>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    CuratorRelationship();
    CuratorRelationship(const CuratorRelationship &other);
    CuratorRelationship(CuratorRelationship &&other) noexcept;
    CuratorRelationship &operator=(const CuratorRelationship &other);
    CuratorRelationship &operator=(CuratorRelationship &&other) noexcept;
    ~CuratorRelationship();

    LIRVA_API_MODEL(CuratorRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &CuratorRelationship::href), field("meta", &CuratorRelationship::meta),
            field("next", &CuratorRelationship::next), field("data", &CuratorRelationship::data)};
    }
};

} // namespace lirva::api::models
