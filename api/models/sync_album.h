/*
 * Holds an album record that adds store ids and a share link to the usual resource envelope, with
 * the JSON key of each value in fields().
 */
#pragma once

#include "api/models/album_attributes.h"
#include "api/models/model_codec.h"
#include "api/models/sync_album_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One album as the backend stores it.
struct SyncAlbum {
    // The three ids are separate optionals, and nothing here derives one from another, so don't
    // use one in place of another that is empty.
    std::optional<QString> id;
    std::optional<QString> appleId;
    std::optional<QString> storeFrontId;
    std::optional<AlbumAttributes> attributes;
    // Attributes reuse the catalogue's AlbumAttributes, but the relationships have their own Sync
    // type.
    std::optional<SyncAlbumRelationships> relationships;
    std::optional<QString> href;
    // The one member without an optional, so has_value() is not there to test it.
    Json meta;
    std::optional<QString> type;
    std::optional<QString> urlShare;

    LIRVA_API_MODEL(SyncAlbum);
    static constexpr auto fields() {
        return std::tuple{field("id", &SyncAlbum::id),
                          field("appleId", &SyncAlbum::appleId),
                          field("storeFrontId", &SyncAlbum::storeFrontId),
                          field("attributes", &SyncAlbum::attributes),
                          field("relationships", &SyncAlbum::relationships),
                          field("href", &SyncAlbum::href),
                          field("meta", &SyncAlbum::meta),
                          field("type", &SyncAlbum::type),
                          field("urlShare", &SyncAlbum::urlShare)};
    }
};

} // namespace lirva::api::models
