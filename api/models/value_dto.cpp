/*
 * Invokes LIRVA_API_MODEL_DEFINE for ValueDto, whose struct invokes the matching LIRVA_API_MODEL.
 */
#include "api/models/value_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ValueDto)

} // namespace lirva::api::models
