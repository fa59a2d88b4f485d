/*
 * Expands the definition macro for PlayParameters in a single translation unit.
 */
#include "api/models/play_parameters.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlayParameters)

} // namespace lirva::api::models
