#pragma once

#include "app/services/network/https/apis/spotify_models.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::spotify_import {

using services::network::spotify::Image;
using Json = services::network::spotify::Json;

struct SpotifyOwner {
    std::optional<QString> displayName;
    std::optional<QString> id;
    std::optional<QString> uri;
};

// An imported playlist's fields as the pages read them, from the map the
// product backend answered. Read leniently: a mistyped value is absent; an
// image entry that is no object fails the parse.
struct PlaylistSpotifyDetails {
    std::vector<Image> images;
    bool collaborative = false;
    // Without the anchor tags that wrap links to other playlists.
    std::optional<QString> description;
    // As it came.
    std::optional<QString> descriptionValue;
    std::optional<qint64> followers;
    std::optional<QString> name;
    std::optional<SpotifyOwner> owner;
    bool isPublic = false;
    // The total of the first track page, and its items' tracks.
    std::optional<qint64> tracksTotal;
    std::vector<services::network::spotify::Item> items;
    QString uri;

    [[nodiscard]] static std::optional<PlaylistSpotifyDetails> fromMap(const Json &map);
};

} // namespace lirva::app::spotify_import
