/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyRefreshRequest, to match LIRVA_API_MODEL in its
 * struct.
 */
#include "api/models/spotify_refresh_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyRefreshRequest)

} // namespace lirva::api::models
