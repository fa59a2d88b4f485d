/*
 * Collects an album's descriptive data in one flat struct, with artwork, notes and play parameters
 * as nested models. Apart from the genre list, each member is optional, so a reader can tell a
 * missing value from an empty text, a zero or a false.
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

// An album's catalogue attributes; `releaseDate` stays the text received, `release` is an instant.
struct AlbumAttributes {
    // Has its own key beside name; nothing in this struct copies one to the other, so either can
    // be set alone.
    std::optional<QString> albumName;
    std::optional<QString> artistName;
    std::optional<Artwork> artwork;
    std::optional<QString> contentRating;
    std::optional<QString> copyright;
    std::optional<EditorialNotes> editorialNotes;
    // The one member that is not optional: an empty list is its only way to say that there are no
    // genres.
    QStringList genreNames;
    // Three states: unset, false and true. Testing the optional itself asks only whether a value
    // is present, so an album with isComplete set to false still passes that test.
    std::optional<bool> isComplete;
    std::optional<bool> isSingle;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    std::optional<QString> recordLabel;
    std::optional<QString> releaseDate;
    // Unset means the count is unknown, which differs from a count of 0.
    std::optional<qint64> trackCount;
    std::optional<QString> url;
    std::optional<bool> isMasteredForItunes;
    // Read from its own key, "release"; it is not worked out here from releaseDate, so the two can
    // be present independently.
    std::optional<Timestamp> release;

    LIRVA_API_MODEL(AlbumAttributes);
    static constexpr auto fields() {
        return std::tuple{field("albumName", &AlbumAttributes::albumName),
                          field("artistName", &AlbumAttributes::artistName),
                          field("artwork", &AlbumAttributes::artwork),
                          field("contentRating", &AlbumAttributes::contentRating),
                          field("copyright", &AlbumAttributes::copyright),
                          field("editorialNotes", &AlbumAttributes::editorialNotes),
                          field("genreNames", &AlbumAttributes::genreNames),
                          field("isComplete", &AlbumAttributes::isComplete),
                          field("isSingle", &AlbumAttributes::isSingle),
                          field("name", &AlbumAttributes::name),
                          field("playParams", &AlbumAttributes::playParams),
                          field("recordLabel", &AlbumAttributes::recordLabel),
                          field("releaseDate", &AlbumAttributes::releaseDate),
                          field("trackCount", &AlbumAttributes::trackCount),
                          field("url", &AlbumAttributes::url),
                          field("isMasteredForItunes", &AlbumAttributes::isMasteredForItunes),
                          field("release", &AlbumAttributes::release)};
    }
};

} // namespace lirva::api::models
