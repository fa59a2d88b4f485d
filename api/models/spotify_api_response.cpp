/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyApiResponse, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/spotify_api_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyApiResponse)

} // namespace lirva::api::models
