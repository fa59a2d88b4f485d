/*
 * Expands the model definition macro for ShareSessionContextDto in one source file.
 */
#include "api/models/share_session_context_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareSessionContextDto)

} // namespace lirva::api::models
