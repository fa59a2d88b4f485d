/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for Curator in one translation unit.
 */
#include "api/models/curator.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Curator)

} // namespace lirva::api::models
