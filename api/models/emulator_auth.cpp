/*
 * Instantiates reading, writing, comparison, hashing and text for EmulatorAuth.
 */
#include "api/models/emulator_auth.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(EmulatorAuth)

} // namespace lirva::api::models
