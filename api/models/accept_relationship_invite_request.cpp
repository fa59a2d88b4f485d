#include "api/models/accept_relationship_invite_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AcceptRelationshipInviteRequest)

} // namespace lirva::api::models
