/*
 * Groups a batch of artists under one storefront id, in the same shape as SyncAlbumDto.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/sync_artist.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of an artist sync.
struct SyncArtistDto {
    QString storeFrontId;
    // Holds the artists by value; an empty vector stands for no artists.
    std::vector<SyncArtist> data;

    LIRVA_API_MODEL(SyncArtistDto);
    static constexpr auto fields() {
        return std::tuple{field("storeFrontId", &SyncArtistDto::storeFrontId),
                          field("data", &SyncArtistDto::data)};
    }
};

} // namespace lirva::api::models
