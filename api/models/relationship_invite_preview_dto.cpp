/*
 * Expands the model definition macro for RelationshipInvitePreviewDto in one source file.
 */
#include "api/models/relationship_invite_preview_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RelationshipInvitePreviewDto)

} // namespace lirva::api::models
