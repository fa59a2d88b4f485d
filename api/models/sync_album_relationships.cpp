/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncAlbumRelationships, matching LIRVA_API_MODEL in its
 * header.
 */
#include "api/models/sync_album_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncAlbumRelationships)

} // namespace lirva::api::models
