/*
 * Expands the field list of JoinShareSessionRequest into its codec functions.
 */
#include "api/models/join_share_session_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(JoinShareSessionRequest)

} // namespace lirva::api::models
