/*
 * Generates the codec functions of HostObservationRequest from its fields.
 */
#include "api/models/host_observation_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(HostObservationRequest)

} // namespace lirva::api::models
