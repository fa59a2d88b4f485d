/*
 * Expands LIRVA_API_MODEL_DEFINE for ShareSnapshotResponse, to match LIRVA_API_MODEL in its
 * struct.
 */
#include "api/models/share_snapshot_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareSnapshotResponse)

} // namespace lirva::api::models
