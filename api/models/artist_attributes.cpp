/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for ArtistAttributes in one translation unit.
 */
#include "api/models/artist_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ArtistAttributes)

} // namespace lirva::api::models
