/*
 * Holds the descriptive data of a music video, nearly all of it in optionals, so that an unset
 * value stays distinct from an empty text, a zero or a false. Artwork, notes, play parameters and
 * previews are nested values rather than flattened keys. fields() ties the seventeen members to
 * JSON keys of the same spelling.
 */
#pragma once

#include "api/models/artwork.h"
#include "api/models/editorial_notes.h"
#include "api/models/model_codec.h"
#include "api/models/play_parameters.h"
#include "api/models/preview.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A music video's catalogue attributes.
struct MusicVideoAttributes {
    std::optional<QString> albumName;
    std::optional<QString> artistName;
    std::optional<Artwork> artwork;
    std::optional<QString> contentRating;
    // Whole milliseconds, so a video of three and a half minutes is 210000.
    std::optional<qint64> durationInMillis;
    std::optional<EditorialNotes> editorialNotes;
    // The one member without an optional: a missing list and a list of no genres both look like an
    // empty QStringList here.
    QStringList genreNames;
    std::optional<QString> isrc;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    // Has three states: nullopt, an engaged but empty vector, and a filled one. Check for a value
    // before asking for the size.
    std::optional<std::vector<Preview>> previews;
    // Kept as text, not as a Timestamp, so it must be parsed before it is compared as a date.
    std::optional<QString> releaseDate;
    std::optional<qint64> trackNumber;
    std::optional<QString> url;
    std::optional<QString> videoSubType;
    // Testing the optional itself only asks whether a value is present, so an engaged false
    // passes; compare with true instead. The same holds for has4K.
    std::optional<bool> hasHDR;
    std::optional<bool> has4K;

    LIRVA_API_MODEL(MusicVideoAttributes);
    // The table is written by hand: a new member needs its own entry, or code that walks the tuple
    // does not see it.
    static constexpr auto fields() {
        return std::tuple{field("albumName", &MusicVideoAttributes::albumName),
                          field("artistName", &MusicVideoAttributes::artistName),
                          field("artwork", &MusicVideoAttributes::artwork),
                          field("contentRating", &MusicVideoAttributes::contentRating),
                          field("durationInMillis", &MusicVideoAttributes::durationInMillis),
                          field("editorialNotes", &MusicVideoAttributes::editorialNotes),
                          field("genreNames", &MusicVideoAttributes::genreNames),
                          field("isrc", &MusicVideoAttributes::isrc),
                          field("name", &MusicVideoAttributes::name),
                          field("playParams", &MusicVideoAttributes::playParams),
                          field("previews", &MusicVideoAttributes::previews),
                          field("releaseDate", &MusicVideoAttributes::releaseDate),
                          field("trackNumber", &MusicVideoAttributes::trackNumber),
                          field("url", &MusicVideoAttributes::url),
                          field("videoSubType", &MusicVideoAttributes::videoSubType),
                          field("hasHDR", &MusicVideoAttributes::hasHDR),
                          field("has4K", &MusicVideoAttributes::has4K)};
    }
};

} // namespace lirva::api::models
