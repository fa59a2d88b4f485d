/*
 * Expands the model definition macro for RelationshipDto in one source file.
 */
#include "api/models/relationship_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RelationshipDto)

} // namespace lirva::api::models
