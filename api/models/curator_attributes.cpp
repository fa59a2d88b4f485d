/*
 * Defines the JSON, equality, hash and text functions of CuratorAttributes.
 */
#include "api/models/curator_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CuratorAttributes)

} // namespace lirva::api::models
