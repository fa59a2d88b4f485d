/*
 * Combines an artist's two ids and attributes, which are plain members, with details that may be
 * absent and are therefore optional. The fields() tuple ties the members to their names, so a new
 * member needs an entry there as well.
 */
#pragma once

#include "api/models/artist_attributes.h"
#include "api/models/artist_relationships.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One artist as the backend stores it.
struct SyncArtist {
    QString id;
    QString appleId;
    std::optional<QString> storeFrontId;
    ArtistAttributes attributes;
    std::optional<ArtistRelationships> relationships;
    std::optional<QString> href;
    // Not wrapped in an optional, unlike the neighbouring details, so there is no separate unset
    // state at this level.
    Json meta;
    std::optional<QString> type;
    // Both refresh times are listed in fields() with field_option::kUtc; keep the option when an
    // entry is moved or renamed.
    std::optional<Timestamp> metadataRefreshedAtUtc;
    std::optional<Timestamp> metadataRefreshDueAtUtc;

    LIRVA_API_MODEL(SyncArtist);
    static constexpr auto fields() {
        return std::tuple{field("id", &SyncArtist::id),
                          field("appleId", &SyncArtist::appleId),
                          field("storeFrontId", &SyncArtist::storeFrontId),
                          field("attributes", &SyncArtist::attributes),
                          field("relationships", &SyncArtist::relationships),
                          field("href", &SyncArtist::href),
                          field("meta", &SyncArtist::meta),
                          field("type", &SyncArtist::type),
                          field("metadataRefreshedAtUtc", &SyncArtist::metadataRefreshedAtUtc,
                                field_option::kUtc),
                          field("metadataRefreshDueAtUtc", &SyncArtist::metadataRefreshDueAtUtc,
                                field_option::kUtc)};
    }
};

} // namespace lirva::api::models
