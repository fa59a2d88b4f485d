/*
 * Expands the model definition macro for PushUpdate in one source file.
 */
#include "api/models/push_update.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PushUpdate)

} // namespace lirva::api::models
