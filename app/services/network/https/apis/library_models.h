#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/common/resource_values.h"
#include "app/apple/song/song.h"

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace lirva::app::services::network {

using apple::Json;

// The wire models of the user's library as the library API answers them,
// and the bodies the app writes into it. Read leniently like every resource
// of the music service; a "data" that must be a list of objects and is not
// fails the parse (apple::ResourceReadError or utils::RequiredException).

struct LibraryPlaylistAttributes {
    std::optional<QString> name;
    std::optional<apple::Artwork> artwork;
    std::optional<apple::PlayParameters> playParams;
    // A text description becomes notes whose `standard` is that text.
    std::optional<apple::EditorialNotes> description;
    std::optional<QString> trackTypes;
    std::optional<QString> dateAdded;
    std::optional<QString> playlistType;
    std::optional<bool> canEdit;
    bool isPublic = false;

    [[nodiscard]] static LibraryPlaylistAttributes fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
};

// One playlist of the user's library. Its relationships (curator, catalogue
// playlists, tracks) are kept as they came for the library feature to read.
struct LibraryPlaylist {
    QString id;
    std::optional<QString> type;
    std::optional<QString> href;
    std::optional<LibraryPlaylistAttributes> attributes;
    std::optional<Json> relationships;

    // None for null.
    [[nodiscard]] static std::optional<LibraryPlaylist> fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
};

struct TotalRootMeta {
    std::optional<qint64> total;
};

struct LibraryPlaylistsResponse : apple::ResponseRoot {
    // Absent when the key is absent; every entry must be an object.
    std::optional<std::vector<LibraryPlaylist>> data;
    std::optional<TotalRootMeta> meta;

    [[nodiscard]] static std::optional<LibraryPlaylistsResponse> fromMap(const Json &map);
};

struct LibraryPlaylistsTracksRelationshipResponse : apple::ResponseRoot {
    // "data" is required; its entries are songs read without a storefront.
    std::vector<apple::SongPtr> data;

    [[nodiscard]] static std::optional<LibraryPlaylistsTracksRelationshipResponse>
    fromMap(const Json &map);
};

struct LibraryPlaylistFolders {
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> href;
    std::optional<QString> name;
    std::optional<QString> dateAdded;
    // Children and parent as they came.
    std::optional<Json> relationships;

    [[nodiscard]] static LibraryPlaylistFolders fromMap(const Json &map);
};

struct LibraryPlaylistFoldersResponse {
    // Required.
    std::vector<LibraryPlaylistFolders> data;

    [[nodiscard]] static std::optional<LibraryPlaylistFoldersResponse> fromMap(const Json &map);
};

// One entry of a body's relationship list.
struct LibraryResourceIdentifier {
    QString id;
    QString type;
};

// Body of the create-playlist request.
struct LibraryPlaylistCreationRequest {
    std::optional<QString> name;
    std::optional<QString> description;
    std::vector<LibraryResourceIdentifier> tracks;
    std::vector<LibraryResourceIdentifier> parent;

    // {"attributes": {"description", "name"} (each only when set),
    //  "relationships": {"tracks": {"data": […]}, "parent": {"data": […]}}}.
    [[nodiscard]] Json toMap() const;
};

// Body of the create-folder request: {"attributes": {"name"}, "relationships": null}.
struct LibraryPlaylistFolderCreationRequest {
    QString name;

    [[nodiscard]] Json toMap() const;
};

// Body of the add-tracks request: {"data": [{"id", "type": "songs"}, …]}.
struct LibraryPlaylistTracksRequest {
    std::vector<LibraryResourceIdentifier> data;

    [[nodiscard]] static LibraryPlaylistTracksRequest fromIds(const QStringList &ids);
    [[nodiscard]] Json toMap() const;
};

} // namespace lirva::app::services::network
