/*
 * Expands the model definition macro for RenewHostLeaseRequest in one source file.
 */
#include "api/models/renew_host_lease_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RenewHostLeaseRequest)

} // namespace lirva::api::models
