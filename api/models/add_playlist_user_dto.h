/*
 * Carries a playlist id with its storefront and maps both to JSON keys through fields().
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One recently played playlist to be recorded.
struct AddPlaylistUserDto {
    QString playlistId;
    QString storeFront;

    LIRVA_API_MODEL(AddPlaylistUserDto);
    static constexpr auto fields() {
        // The key is written apart from the member pointer, so renaming a member leaves the JSON
        // key as it was.
        return std::tuple{field("playlistId", &AddPlaylistUserDto::playlistId),
                          field("storeFront", &AddPlaylistUserDto::storeFront)};
    }
};

} // namespace lirva::api::models
