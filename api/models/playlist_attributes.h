/*
 * Holds the descriptive data of a playlist in eight independent optionals. Artwork, description
 * and play parameters are nested models, and the modification date is a Timestamp; the others are
 * texts. fields() ties each member to a key of the same spelling.
 */
#pragma once

#include "api/models/artwork.h"
#include "api/models/editorial_notes.h"
#include "api/models/model_codec.h"
#include "api/models/play_parameters.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A playlist's catalogue attributes; the description is a pair of notes, not a plain text.
struct PlaylistAttributes {
    std::optional<Artwork> artwork;
    std::optional<QString> curatorName;
    // Has the same type as MusicVideoAttributes::editorialNotes but a different key.
    std::optional<EditorialNotes> description;
    // Its entry in fields() passes no option, unlike the timestamps of PublicShareHistoryItemDto,
    // which pass kUtc.
    std::optional<Timestamp> lastModifiedDate;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    std::optional<QString> playlistType;
    std::optional<QString> url;

    LIRVA_API_MODEL(PlaylistAttributes);
    static constexpr auto fields() {
        return std::tuple{field("artwork", &PlaylistAttributes::artwork),
                          field("curatorName", &PlaylistAttributes::curatorName),
                          field("description", &PlaylistAttributes::description),
                          field("lastModifiedDate", &PlaylistAttributes::lastModifiedDate),
                          field("name", &PlaylistAttributes::name),
                          field("playParams", &PlaylistAttributes::playParams),
                          field("playlistType", &PlaylistAttributes::playlistType),
                          field("url", &PlaylistAttributes::url)};
    }
};

} // namespace lirva::api::models
