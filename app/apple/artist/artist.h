#pragma once

#include "app/apple/album/album.h"
#include "app/apple/common/resource.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::apple {

class ArtistRelationships;
class ArtistViews;

// The attributes of an artist carry an id, href and type of their own.
class ArtistAttributes final : public Resource {
public:
    std::optional<EditorialNotes> editorialNotes;
    QStringList genreNames;
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<Artwork> artwork;

    [[nodiscard]] static ArtistAttributes fromMap(const Json &map);
    // Genre names, url, name and artwork only: editorial notes and the
    // attributes' own id, href and type are not kept by a copy.
    [[nodiscard]] Json toMap() const override;
    // Artwork and editorial notes take no part.
    bool operator==(const ArtistAttributes &other) const {
        return sameResource(other) && genreNames == other.genreNames && url == other.url &&
               name == other.name;
    }
};

class Artist final : public Resource {
public:
    std::optional<ArtistAttributes> attributes;
    std::shared_ptr<const ArtistRelationships> relationships;
    std::shared_ptr<const ArtistViews> views;

    [[nodiscard]] static Artist fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const override;

    // Its own artwork, else its first playlist's, else its first album's.
    [[nodiscard]] std::optional<Artwork> artwork() const;
    [[nodiscard]] std::optional<QString> artworkUrl() const;
    // The singles view and the related singles, each album once, newest first.
    [[nodiscard]] std::vector<Album> singleAlbums() const;
    // The full-albums view and the other related albums, without the singles.
    [[nodiscard]] std::vector<Album> multiAlbums() const;
    // Keeps the first album of each id (no id counts as one id), newest first.
    [[nodiscard]] static std::vector<Album> mergeAlbums(const std::vector<Album> &albums);

    bool operator==(const Artist &other) const;
};

} // namespace lirva::app::apple
