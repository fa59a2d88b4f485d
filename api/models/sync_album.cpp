/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncAlbum, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/sync_album.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncAlbum)

} // namespace lirva::api::models
