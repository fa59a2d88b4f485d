/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncPlaylistRelationships, matching LIRVA_API_MODEL in its
 * header.
 */
#include "api/models/sync_playlist_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncPlaylistRelationships)

} // namespace lirva::api::models
