/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyAuthorizeResponse, to match LIRVA_API_MODEL in its
 * struct.
 */
#include "api/models/spotify_authorize_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyAuthorizeResponse)

} // namespace lirva::api::models
