/*
 * Expands LIRVA_API_MODEL_DEFINE for StoreFront, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/store_front.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(StoreFront)

} // namespace lirva::api::models
