/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for Attributes in one translation unit.
 */
#include "api/models/attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Attributes)

} // namespace lirva::api::models
