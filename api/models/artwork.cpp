/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for Artwork in one translation unit.
 */
#include "api/models/artwork.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Artwork)

} // namespace lirva::api::models
