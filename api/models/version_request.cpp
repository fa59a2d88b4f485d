/*
 * Invokes LIRVA_API_MODEL_DEFINE for VersionRequest, whose field list sits in the header.
 */
#include "api/models/version_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(VersionRequest)

} // namespace lirva::api::models
