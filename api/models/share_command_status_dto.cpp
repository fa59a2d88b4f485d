/*
 * Expands the model definition macro for ShareCommandStatusDto in one source file.
 */
#include "api/models/share_command_status_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareCommandStatusDto)

} // namespace lirva::api::models
