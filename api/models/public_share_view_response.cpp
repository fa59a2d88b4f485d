/*
 * Expands the model definition macro for PublicShareViewResponse in one source file.
 */
#include "api/models/public_share_view_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PublicShareViewResponse)

} // namespace lirva::api::models
