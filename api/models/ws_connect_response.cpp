/*
 * Invokes LIRVA_API_MODEL_DEFINE for WSConnectResponse, whose header marks the token as secret.
 */
#include "api/models/ws_connect_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(WSConnectResponse)

} // namespace lirva::api::models
