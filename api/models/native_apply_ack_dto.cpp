/*
 * Expands the definition macro for NativeApplyAckDto in a single translation unit.
 */
#include "api/models/native_apply_ack_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(NativeApplyAckDto)

} // namespace lirva::api::models
