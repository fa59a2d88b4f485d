/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncPlaylist, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/sync_playlist.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncPlaylist)

} // namespace lirva::api::models
