#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Artist;

// One page of related artists.
struct ArtistRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Artist>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    ArtistRelationship();
    ArtistRelationship(const ArtistRelationship &other);
    ArtistRelationship(ArtistRelationship &&other) noexcept;
    ArtistRelationship &operator=(const ArtistRelationship &other);
    ArtistRelationship &operator=(ArtistRelationship &&other) noexcept;
    ~ArtistRelationship();

    LIRVA_API_MODEL(ArtistRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &ArtistRelationship::href), field("meta", &ArtistRelationship::meta),
            field("next", &ArtistRelationship::next), field("data", &ArtistRelationship::data)};
    }
};

} // namespace lirva::api::models
