/*
 * Names one album by id and storefront and maps both texts to JSON keys.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An album check.
struct CheckAlbumDto {
    // A plain text that nothing here checks, so an empty id is possible.
    QString id;
    QString storeFront;

    LIRVA_API_MODEL(CheckAlbumDto);
    static constexpr auto fields() {
        return std::tuple{field("id", &CheckAlbumDto::id),
                          field("storeFront", &CheckAlbumDto::storeFront)};
    }
};

} // namespace lirva::api::models
