/*
 * Expands the definition macro for MusicVideoRelationships in a single translation unit.
 */
#include "api/models/music_video_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(MusicVideoRelationships)

} // namespace lirva::api::models
