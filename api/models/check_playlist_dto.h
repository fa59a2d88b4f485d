/*
 * Names one playlist by id and storefront, adds its modification time and an optional key, and
 * maps the four to JSON.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One entry of a playlist check.
struct CheckPlaylistDto {
    QString id;
    QString storeFront;
    // Not optional, so the struct cannot express a missing date; key below is the only member that
    // can be left unset.
    Timestamp lastModifiedDate;
    std::optional<QString> key;

    LIRVA_API_MODEL(CheckPlaylistDto);
    static constexpr auto fields() {
        return std::tuple{field("id", &CheckPlaylistDto::id),
                          field("storeFront", &CheckPlaylistDto::storeFront),
                          field("lastModifiedDate", &CheckPlaylistDto::lastModifiedDate),
                          field("key", &CheckPlaylistDto::key)};
    }
};

} // namespace lirva::api::models
