#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Playlist;

// One page of related playlists.
struct PlaylistRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Playlist>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    PlaylistRelationship();
    PlaylistRelationship(const PlaylistRelationship &other);
    PlaylistRelationship(PlaylistRelationship &&other) noexcept;
    PlaylistRelationship &operator=(const PlaylistRelationship &other);
    PlaylistRelationship &operator=(PlaylistRelationship &&other) noexcept;
    ~PlaylistRelationship();

    LIRVA_API_MODEL(PlaylistRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &PlaylistRelationship::href), field("meta", &PlaylistRelationship::meta),
            field("next", &PlaylistRelationship::next), field("data", &PlaylistRelationship::data)};
    }
};

} // namespace lirva::api::models
