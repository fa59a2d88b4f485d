/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CreateRelationshipInviteRequest in one
 * translation unit.
 */
#include "api/models/create_relationship_invite_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CreateRelationshipInviteRequest)

} // namespace lirva::api::models
