/*
 * Expands LIRVA_API_MODEL_DEFINE for SyncCuratorRelationship, matching LIRVA_API_MODEL in its
 * header.
 */
#include "api/models/sync_curator_relationship.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SyncCuratorRelationship)

} // namespace lirva::api::models
