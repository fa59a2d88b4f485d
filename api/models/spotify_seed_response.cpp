/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifySeedResponse, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/spotify_seed_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifySeedResponse)

} // namespace lirva::api::models
