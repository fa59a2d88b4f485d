/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for ArtistRelationships in one translation unit.
 */
#include "api/models/artist_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ArtistRelationships)

} // namespace lirva::api::models
