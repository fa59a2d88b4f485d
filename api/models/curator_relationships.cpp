/*
 * Generates the codec functions of CuratorRelationships from its one field.
 */
#include "api/models/curator_relationships.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CuratorRelationships)

} // namespace lirva::api::models
