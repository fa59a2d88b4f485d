/*
 * Instantiates the JSON, equality, hash and text functions of LeaveShareSessionRequest.
 */
#include "api/models/leave_share_session_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(LeaveShareSessionRequest)

} // namespace lirva::api::models
