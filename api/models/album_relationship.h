#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Album;

// One page of related albums.
struct AlbumRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Album>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    AlbumRelationship();
    AlbumRelationship(const AlbumRelationship &other);
    AlbumRelationship(AlbumRelationship &&other) noexcept;
    AlbumRelationship &operator=(const AlbumRelationship &other);
    AlbumRelationship &operator=(AlbumRelationship &&other) noexcept;
    ~AlbumRelationship();

    LIRVA_API_MODEL(AlbumRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &AlbumRelationship::href), field("meta", &AlbumRelationship::meta),
            field("next", &AlbumRelationship::next), field("data", &AlbumRelationship::data)};
    }
};

} // namespace lirva::api::models
