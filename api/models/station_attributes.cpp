/*
 * Expands LIRVA_API_MODEL_DEFINE for StationAttributes, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/station_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(StationAttributes)

} // namespace lirva::api::models
