#pragma once

#include "app/apple/common/resource.h"

#include <QtCore/QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::apple {

class PlaylistRelationships;

struct PlaylistAttributes {
    std::optional<Artwork> artwork;
    std::optional<QString> curatorName;
    std::optional<EditorialNotes> description;
    std::optional<QString> lastModifiedDate;
    std::optional<QString> name;
    std::optional<PlayParameters> playParams;
    std::optional<QString> playlistType;
    std::optional<QString> url;

    [[nodiscard]] static PlaylistAttributes fromMap(const Json &map);
    // The derived search text and date are not written.
    [[nodiscard]] Json toMap() const;

    // "name curator short-note" as written, missing parts empty. The playlist
    // lists filter by whether it contains the typed query with both folded for
    // the interface language (l10n::searchMatches): lower-casing here would
    // lose the Turkish dotless I before that folding could see it.
    [[nodiscard]] QString searchText() const;
    [[nodiscard]] std::optional<QDateTime> lastModifiedDateTime() const;
    // The date in the locale's numeric form, else the text as sent.
    [[nodiscard]] std::optional<QString> lastModifiedDateLocal() const;

    bool operator==(const PlaylistAttributes &) const = default;
};

class Playlist final : public Resource {
public:
    std::optional<PlaylistAttributes> attributes;
    std::shared_ptr<const PlaylistRelationships> relationships;
    // The items of a playlist built in code; never read or written.
    std::optional<std::vector<std::shared_ptr<const Resource>>> resources;

    // A playlist without an id gets the id text "null".
    [[nodiscard]] static Playlist fromMap(const Json &map, const ReadContext &context);
    // A stub from a product-backend resource; none without an id.
    [[nodiscard]] static std::optional<Playlist> fromDtoMap(const Json &map);
    [[nodiscard]] Json toMap() const override;
    // The playlist as the product backend stores it.
    [[nodiscard]] Json toSync() const;
    // The body by which the backend checks a playlist for changes.
    [[nodiscard]] Json toCheck(const QString &storeFront) const;
    // The id a playlist is shared under; none for library and imported ones.
    [[nodiscard]] std::optional<QString> globalId() const;

    // Id, href and type only.
    bool operator==(const Playlist &other) const { return sameResource(other); }
};

} // namespace lirva::app::apple
