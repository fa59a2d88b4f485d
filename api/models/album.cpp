/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for Album in one translation unit.
 */
#include "api/models/album.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Album)

} // namespace lirva::api::models
