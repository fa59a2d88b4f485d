/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncArtist, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_artist.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncArtist)

} // namespace lirva::api::models
