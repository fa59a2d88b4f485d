/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyExchangeRequest, to match LIRVA_API_MODEL in its
 * struct.
 */
#include "api/models/spotify_exchange_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyExchangeRequest)

} // namespace lirva::api::models
