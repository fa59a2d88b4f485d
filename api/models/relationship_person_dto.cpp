/*
 * Expands the model definition macro for RelationshipPersonDto in one source file.
 */
#include "api/models/relationship_person_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RelationshipPersonDto)

} // namespace lirva::api::models
