/*
 * Holds an artist's descriptive data: optional notes, name and address, and a genre list that is
 * always present.
 */
#pragma once

#include "api/models/editorial_notes.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An artist's catalogue attributes.
struct ArtistAttributes {
    std::optional<EditorialNotes> editorialNotes;
    // A plain list, so it can be looped over without a test; a missing list and an empty one look
    // the same here.
    QStringList genreNames;
    std::optional<QString> name;
    std::optional<QString> url;

    LIRVA_API_MODEL(ArtistAttributes);
    static constexpr auto fields() {
        return std::tuple{field("editorialNotes", &ArtistAttributes::editorialNotes),
                          field("genreNames", &ArtistAttributes::genreNames),
                          field("name", &ArtistAttributes::name),
                          field("url", &ArtistAttributes::url)};
    }
};

} // namespace lirva::api::models
