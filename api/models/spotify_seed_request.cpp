/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifySeedRequest, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/spotify_seed_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifySeedRequest)

} // namespace lirva::api::models
