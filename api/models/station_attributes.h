/*
 * Describes a station as the catalogue presents it, with each detail optional and bound to its
 * JSON key in fields().
 */
#pragma once

#include "api/models/artwork.h"
#include "api/models/editorial_notes.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A station's catalogue attributes.
struct StationAttributes {
    std::optional<Artwork> artwork;
    // Milliseconds, as in SongAttributes: 3600000 is one hour. Handle the empty case before doing
    // arithmetic with it.
    std::optional<qint64> durationInMillis;
    std::optional<EditorialNotes> editorialNotes;
    std::optional<qint64> episodeNumber;
    // Three states: true, false and not given. Testing the optional itself only tells whether a
    // value is there, so a held false also passes.
    std::optional<bool> isLive;
    std::optional<QString> name;
    std::optional<QString> url;

    LIRVA_API_MODEL(StationAttributes);
    static constexpr auto fields() {
        return std::tuple{field("artwork", &StationAttributes::artwork),
                          field("durationInMillis", &StationAttributes::durationInMillis),
                          field("editorialNotes", &StationAttributes::editorialNotes),
                          field("episodeNumber", &StationAttributes::episodeNumber),
                          field("isLive", &StationAttributes::isLive),
                          field("name", &StationAttributes::name),
                          field("url", &StationAttributes::url)};
    }
};

} // namespace lirva::api::models
