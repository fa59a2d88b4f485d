#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

struct Genre;

// One page of related genres.
struct GenreRelationship {
    std::optional<QString> href;
    Json meta;
    std::optional<QString> next;
    std::optional<std::vector<Genre>> data;

    // Out of line: the page holds resources whose own relationships lead back
    // here, so copying it is compiled where those resources are complete.
    GenreRelationship();
    GenreRelationship(const GenreRelationship &other);
    GenreRelationship(GenreRelationship &&other) noexcept;
    GenreRelationship &operator=(const GenreRelationship &other);
    GenreRelationship &operator=(GenreRelationship &&other) noexcept;
    ~GenreRelationship();

    LIRVA_API_MODEL(GenreRelationship);
    static constexpr auto fields() {
        return std::tuple{
            field("href", &GenreRelationship::href), field("meta", &GenreRelationship::meta),
            field("next", &GenreRelationship::next), field("data", &GenreRelationship::data)};
    }
};

} // namespace lirva::api::models
