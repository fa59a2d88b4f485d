/*
 * Expands LIRVA_API_MODEL_DEFINE for Station, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/station.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Station)

} // namespace lirva::api::models
