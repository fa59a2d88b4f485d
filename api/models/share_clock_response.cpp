/*
 * Expands the model definition macro for ShareClockResponse in one source file.
 */
#include "api/models/share_clock_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareClockResponse)

} // namespace lirva::api::models
