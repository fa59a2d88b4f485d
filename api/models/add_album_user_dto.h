/*
 * Holds two texts and the table that ties each one to its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One recently played album to be recorded.
struct AddAlbumUserDto {
    // Neither text is optional, so one left unset is a null QString, not a missing value.
    QString albumId;
    QString storeFront;

    LIRVA_API_MODEL(AddAlbumUserDto);
    static constexpr auto fields() {
        return std::tuple{field("albumId", &AddAlbumUserDto::albumId),
                          field("storeFront", &AddAlbumUserDto::storeFront)};
    }
};

} // namespace lirva::api::models
