/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncAlbumDto, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_album_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncAlbumDto)

} // namespace lirva::api::models
