/*
 * Expands the model definition macro for ResumeShareSessionRequest in one source file.
 */
#include "api/models/resume_share_session_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(ResumeShareSessionRequest)

} // namespace lirva::api::models
