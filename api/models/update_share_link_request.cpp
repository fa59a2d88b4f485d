/*
 * Expands LIRVA_API_MODEL_DEFINE for UpdateShareLinkRequest, matching LIRVA_API_MODEL in its
 * header.
 */
#include "api/models/update_share_link_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(UpdateShareLinkRequest)

} // namespace lirva::api::models
