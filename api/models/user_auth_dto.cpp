/*
 * Expands LIRVA_API_MODEL_DEFINE for UserAuthDto, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/user_auth_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(UserAuthDto)

} // namespace lirva::api::models
