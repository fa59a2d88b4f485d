/*
 * Invokes LIRVA_API_MODEL_DEFINE for WSConnectRequest, whose single field is an optional channel.
 */
#include "api/models/ws_connect_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(WSConnectRequest)

} // namespace lirva::api::models
