/*
 * Expands LIRVA_API_MODEL_DEFINE for SharedConnection, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/shared_connection.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SharedConnection)

} // namespace lirva::api::models
