/*
 * Expands the model definition macro for RelationshipInviteDto in one source file.
 */
#include "api/models/relationship_invite_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RelationshipInviteDto)

} // namespace lirva::api::models
