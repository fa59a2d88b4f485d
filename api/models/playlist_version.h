/*
 * Joins the version data of a playlist with its content. The content is a nested SyncPlaylist, a
 * different type from the catalogue resource Playlist. fields() ties the seven members to keys of
 * the same spelling.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/sync_playlist.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One stored version of a playlist.
struct PlaylistVersion {
    std::optional<QString> id;
    std::optional<QString> appleId;
    std::optional<qint64> version;
    // A flag, not a second version number; nullopt leaves open whether this is the last one.
    std::optional<bool> lastVersion;
    // The key has a capital F, and JSON keys are case-sensitive, so "storefront" would not match
    // it.
    std::optional<QString> storeFrontId;
    std::optional<Timestamp> lastModifiedDate;
    std::optional<SyncPlaylist> playlist;

    LIRVA_API_MODEL(PlaylistVersion);
    static constexpr auto fields() {
        return std::tuple{field("id", &PlaylistVersion::id),
                          field("appleId", &PlaylistVersion::appleId),
                          field("version", &PlaylistVersion::version),
                          field("lastVersion", &PlaylistVersion::lastVersion),
                          field("storeFrontId", &PlaylistVersion::storeFrontId),
                          field("lastModifiedDate", &PlaylistVersion::lastModifiedDate),
                          field("playlist", &PlaylistVersion::playlist)};
    }
};

} // namespace lirva::api::models
