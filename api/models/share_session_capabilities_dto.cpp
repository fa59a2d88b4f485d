/*
 * Expands the model definition macro for ShareSessionCapabilitiesDto in one source file.
 */
#include "api/models/share_session_capabilities_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareSessionCapabilitiesDto)

} // namespace lirva::api::models
