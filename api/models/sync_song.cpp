/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncSong, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_song.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncSong)

} // namespace lirva::api::models
