/*
 * Describes a song as the catalogue presents it and names the JSON key of each detail. Artwork,
 * notes, play parameters and previews are models of their own, nested here by value. Apart from
 * the genre list, each member is an optional that starts empty, so a reader can tell a missing
 * number from zero.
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

// A song's catalogue attributes.
struct SongAttributes {
    std::optional<QString> albumName;
    std::optional<QString> artistName;
    std::optional<Artwork> artwork;
    std::optional<QString> composerName;
    std::optional<QString> contentRating;
    // Empty means the disc is not known; code that sorts by disc and track has to choose a
    // fallback itself.
    std::optional<qint64> discNumber;
    std::optional<qint64> durationInMillis;
    std::optional<EditorialNotes> editorialNotes;
    // A plain list, so a missing genre list and an empty one look the same once they are held
    // here.
    QStringList genreNames;
    std::optional<QString> isrc;
    std::optional<qint64> movementCount;
    std::optional<QString> movementName;
    std::optional<qint64> movementNumber;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    // Two states need care: the optional may be empty, or it may hold a vector with no elements.
    // Check both before taking the first preview.
    std::optional<std::vector<Preview>> previews;
    // Text rather than a Timestamp, so a value with only a year, such as "1975", still fits.
    std::optional<QString> releaseDate;
    std::optional<qint64> trackNumber;
    std::optional<QString> url;
    std::optional<QString> workName;

    LIRVA_API_MODEL(SongAttributes);
    // Each entry binds a key to a member pointer, so renaming a member leaves its JSON key
    // unchanged as long as the string stays.
    static constexpr auto fields() {
        return std::tuple{field("albumName", &SongAttributes::albumName),
                          field("artistName", &SongAttributes::artistName),
                          field("artwork", &SongAttributes::artwork),
                          field("composerName", &SongAttributes::composerName),
                          field("contentRating", &SongAttributes::contentRating),
                          field("discNumber", &SongAttributes::discNumber),
                          field("durationInMillis", &SongAttributes::durationInMillis),
                          field("editorialNotes", &SongAttributes::editorialNotes),
                          field("genreNames", &SongAttributes::genreNames),
                          field("isrc", &SongAttributes::isrc),
                          field("movementCount", &SongAttributes::movementCount),
                          field("movementName", &SongAttributes::movementName),
                          field("movementNumber", &SongAttributes::movementNumber),
                          field("name", &SongAttributes::name),
                          field("playParams", &SongAttributes::playParams),
                          field("previews", &SongAttributes::previews),
                          field("releaseDate", &SongAttributes::releaseDate),
                          field("trackNumber", &SongAttributes::trackNumber),
                          field("url", &SongAttributes::url),
                          field("workName", &SongAttributes::workName)};
    }
};

} // namespace lirva::api::models
