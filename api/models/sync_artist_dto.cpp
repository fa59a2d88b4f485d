/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncArtistDto, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_artist_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncArtistDto)

} // namespace lirva::api::models
