#pragma once

#include "app/apple/common/resource_values.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace lirva::app::apple {

class SongAttributes {
public:
    std::optional<QString> albumName;
    std::optional<QString> artistName;
    std::optional<Artwork> artwork;
    std::optional<QString> composerName;
    std::optional<qint64> discNumber;
    std::optional<EditorialNotes> editorialNotes;
    std::optional<qint64> movementCount;
    std::optional<QString> movementName;
    std::optional<qint64> movementNumber;
    // Empty when absent; none only in placeholders.
    std::optional<std::vector<Preview>> previews;
    std::optional<qint64> trackNumber;
    std::optional<QString> url;
    std::optional<QString> workName;

    // From here to the end: what a song's checks make their facts of
    // (`Song::checks`), together, and ending where the mark that a song has
    // attributes lies, right before those facts (see Song).
    std::optional<PlayParameters> playParams;
    // "2019-05-17" or a bare year "2019".
    std::optional<QString> releaseDate;

private:
    // The parse of `releaseDate`, and the text it was parsed from, held: a
    // release date changed since (which a held text cannot be in place) is
    // parsed again.
    mutable std::optional<QDateTime> releaseDateTime_;
    mutable std::optional<QString> releaseDateTimeFrom_;

public:
    // "explicit" marks an explicit song.
    std::optional<QString> contentRating;
    std::optional<QString> name;
    std::optional<qint64> durationInMillis;
    // The user's personal rating: 1, -1, 0, or 100 while it loads.
    std::optional<qint64> rating;
    // As delivered, not normalised (see isrcKey).
    std::optional<QString> isrc;
    // Empty when absent; none only in placeholders.
    std::optional<QStringList> genreNames;

    // Fails (ResourceReadError) when a preview is not an object. Every
    // parse hands the genre names to `genres` when given.
    [[nodiscard]] static SongAttributes fromMap(const Json &map, GenreNameSink *genres = nullptr);
    // A copy with the play parameters and the rating replaced where given
    // (neither can be cleared this way).
    [[nodiscard]] SongAttributes copyWith(const std::optional<PlayParameters> &newPlayParams,
                                          const std::optional<qint64> &newRating) const;

    [[nodiscard]] Json toMap() const;
    [[nodiscard]] Json toSimpleMap() const;
    [[nodiscard]] Json toAndroidMap() const;

    // None for a bare year or a date that does not parse; parsed once.
    [[nodiscard]] std::optional<QDateTime> releaseDateTime() const;
    // The date in the current locale's numeric year-month-day form, or the
    // release text unchanged.
    [[nodiscard]] std::optional<QString> releaseLocal() const;
    [[nodiscard]] QString toString() const;

    bool operator==(const SongAttributes &other) const;
};

// A date read from an ISO-8601 text (a date or a date-time); a date alone is
// local midnight. None when it does not parse.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(const QString &text);
// `dateTime` in the current locale's numeric year-month-day form.
[[nodiscard]] QString formatYearMonthDay(const QDateTime &dateTime);

} // namespace lirva::app::apple
