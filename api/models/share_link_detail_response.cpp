/*
 * Expands the model definition macro for ShareLinkDetailResponse in one source file.
 */
#include "api/models/share_link_detail_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ShareLinkDetailResponse)

} // namespace lirva::api::models
