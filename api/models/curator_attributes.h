/*
 * Maps four optional entries of a curator's attributes object between JSON and C++ members.
 */
#pragma once

#include "api/models/artwork.h"
#include "api/models/editorial_notes.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A curator's attributes.
struct CuratorAttributes {
    // A value that is not an object reads as absent, but a ModelReadError raised inside it is not
    // caught here and fails the whole read.
    std::optional<Artwork> artwork;
    std::optional<EditorialNotes> editorialNotes;
    std::optional<QString> name;
    std::optional<QString> url;

    LIRVA_API_MODEL(CuratorAttributes);
    static constexpr auto fields() {
        return std::tuple{field("artwork", &CuratorAttributes::artwork),
                          field("editorialNotes", &CuratorAttributes::editorialNotes),
                          field("name", &CuratorAttributes::name),
                          field("url", &CuratorAttributes::url)};
    }
};

} // namespace lirva::api::models
