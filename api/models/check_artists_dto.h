/*
 * Names several artists at once, as a list of ids with a storefront, and maps both to JSON keys.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An artist check.
struct CheckArtistsDto {
    QStringList ids;
    // One value for the whole list, so artists of different storefronts need separate objects.
    QString storeFront;

    LIRVA_API_MODEL(CheckArtistsDto);
    static constexpr auto fields() {
        return std::tuple{field("ids", &CheckArtistsDto::ids),
                          field("storeFront", &CheckArtistsDto::storeFront)};
    }
};

} // namespace lirva::api::models
