/*
 * Defines the operations that HeartbeatShareSessionRequest declares through its macro.
 */
#include "api/models/heartbeat_share_session_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(HeartbeatShareSessionRequest)

} // namespace lirva::api::models
