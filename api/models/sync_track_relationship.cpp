/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncTrackRelationship, matching LIRVA_API_MODEL in its
 * header.
 */
#include "api/models/sync_track_relationship.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncTrackRelationship)

} // namespace lirva::api::models
