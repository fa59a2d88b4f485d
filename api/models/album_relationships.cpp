/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for AlbumRelationships in one translation unit.
 */
#include "api/models/album_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AlbumRelationships)

} // namespace lirva::api::models
