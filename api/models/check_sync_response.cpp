/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CheckSyncResponse in one translation unit.
 */
#include "api/models/check_sync_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CheckSyncResponse)

} // namespace lirva::api::models
