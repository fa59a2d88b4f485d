#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct MusicVideo;

// One page of related music videos.
struct MusicVideoRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<MusicVideo>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    MusicVideoRelationship();
    MusicVideoRelationship(const MusicVideoRelationship &other);
    MusicVideoRelationship(MusicVideoRelationship &&other) noexcept;
    MusicVideoRelationship &operator=(const MusicVideoRelationship &other);
    MusicVideoRelationship &operator=(MusicVideoRelationship &&other) noexcept;
    ~MusicVideoRelationship();

    LIRVA_API_MODEL(MusicVideoRelationship);
    static constexpr auto fields() {
        return std::tuple{field("href", &MusicVideoRelationship::href),
                          field("meta", &MusicVideoRelationship::meta),
                          field("next", &MusicVideoRelationship::next),
                          field("data", &MusicVideoRelationship::data)};
    }
};

} // namespace lirva::api::models
