#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Song;

// One page of tracks, as songs of the catalogue mirror.
struct TrackRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Song>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    TrackRelationship();
    TrackRelationship(const TrackRelationship &other);
    TrackRelationship(TrackRelationship &&other) noexcept;
    TrackRelationship &operator=(const TrackRelationship &other);
    TrackRelationship &operator=(TrackRelationship &&other) noexcept;
    ~TrackRelationship();

    LIRVA_API_MODEL(TrackRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &TrackRelationship::href), field("meta", &TrackRelationship::meta),
            field("next", &TrackRelationship::next), field("data", &TrackRelationship::data)};
    }
};

} // namespace lirva::api::models
