/*
 * Groups a batch of albums under one storefront id, with fields() pairing the members with their
 * names.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/sync_album.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of an album sync.
struct SyncAlbumDto {
    QString storeFrontId;
    // Not optional, so a batch without albums is an empty vector.
    std::vector<SyncAlbum> data;

    LIRVA_API_MODEL(SyncAlbumDto);
    static constexpr auto fields() {
        return std::tuple{field("storeFrontId", &SyncAlbumDto::storeFrontId),
                          field("data", &SyncAlbumDto::data)};
    }
};

} // namespace lirva::api::models
