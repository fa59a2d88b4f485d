/*
 * Carries the few texts needed to show a playlist in a list, with the JSON key of each given in
 * fields(). All members are optional, so a missing text differs from an empty one.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The short entry of a playlist list; note the key "artWorkUrl".
struct SimplePlaylistDataDto {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> curatorName;
    std::optional<QString> description;
    std::optional<QString> artWorkUrl;
    std::optional<QString> bgColor;

    LIRVA_API_MODEL(SimplePlaylistDataDto);
    // The strings are the JSON keys and are case-sensitive: "artWorkUrl" with a capital W is not
    // the same key as "artworkUrl".
    static constexpr auto fields() {
        return std::tuple{field("id", &SimplePlaylistDataDto::id),
                          field("name", &SimplePlaylistDataDto::name),
                          field("curatorName", &SimplePlaylistDataDto::curatorName),
                          field("description", &SimplePlaylistDataDto::description),
                          field("artWorkUrl", &SimplePlaylistDataDto::artWorkUrl),
                          field("bgColor", &SimplePlaylistDataDto::bgColor)};
    }
};

} // namespace lirva::api::models
