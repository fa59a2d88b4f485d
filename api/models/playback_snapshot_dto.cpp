/*
 * Expands the definition macro for PlaybackSnapshotDto in a single translation unit.
 */
#include "api/models/playback_snapshot_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlaybackSnapshotDto)

} // namespace lirva::api::models
