/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for Artist in one translation unit.
 */
#include "api/models/artist.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Artist)

} // namespace lirva::api::models
