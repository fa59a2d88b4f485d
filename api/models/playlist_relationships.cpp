/*
 * Expands the definition macro for PlaylistRelationships in a single translation unit.
 */
#include "api/models/playlist_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlaylistRelationships)

} // namespace lirva::api::models
