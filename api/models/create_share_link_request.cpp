/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CreateShareLinkRequest in one translation unit.
 */
#include "api/models/create_share_link_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CreateShareLinkRequest)

} // namespace lirva::api::models
