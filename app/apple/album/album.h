#pragma once

#include "app/apple/common/resource.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace lirva::app::apple {

class AlbumRelationships;

class AlbumAttributes {
public:
    std::optional<QString> artistName;
    std::optional<Artwork> artwork;
    std::optional<QString> contentRating;
    std::optional<QString> copyright;
    std::optional<EditorialNotes> editorialNotes;
    // Required in the service's JSON; none only for attributes built in code.
    std::optional<QStringList> genreNames;
    std::optional<bool> isComplete;
    std::optional<bool> isSingle;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    std::optional<QString> recordLabel;
    // A full date, a year and month, or a year alone, as sent.
    std::optional<QString> releaseDate;
    std::optional<qint64> trackCount;
    std::optional<QString> url;
    std::optional<bool> isMasteredForItunes;

    // Raises utils::RequiredException when "genreNames" is not a list of texts.
    [[nodiscard]] static AlbumAttributes fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;

    [[nodiscard]] bool isExplicit() const;
    // Only a full date (10 characters) is parsed, as local midnight; once.
    [[nodiscard]] std::optional<QDateTime> releaseDateTime() const;
    // Released after `now`.
    [[nodiscard]] bool preRelease(const QDateTime &now) const;
    // The date in the locale's numeric form, else the release text as sent.
    [[nodiscard]] std::optional<QString> releaseDateTimeLocal() const;

    bool operator==(const AlbumAttributes &other) const;

private:
    mutable std::optional<QDateTime> releaseDateTime_;
};

class Album final : public Resource {
public:
    std::optional<AlbumAttributes> attributes;
    std::shared_ptr<const AlbumRelationships> relationships;

    // None for null. Every track of the album ends up pointing at the
    // album's artists and at a copy of the album without relationships.
    [[nodiscard]] static std::optional<Album> fromMap(const Json &map, const ReadContext &context);
    // A stub from a product-backend resource: id, type and href only.
    [[nodiscard]] static Album fromDtoMap(const Json &map);
    [[nodiscard]] Json toMap() const override;

    bool operator==(const Album &other) const;
};

} // namespace lirva::app::apple
