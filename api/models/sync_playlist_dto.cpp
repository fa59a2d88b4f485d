/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncPlaylistDto, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_playlist_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncPlaylistDto)

} // namespace lirva::api::models
