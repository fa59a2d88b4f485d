/*
 * Expands LIRVA_API_MODEL_DEFINE for SongRelationships, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/song_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SongRelationships)

} // namespace lirva::api::models
