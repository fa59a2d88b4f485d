/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyPlaylistRefreshResponse, to match LIRVA_API_MODEL in
 * its struct.
 */
#include "api/models/spotify_playlist_refresh_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyPlaylistRefreshResponse)

} // namespace lirva::api::models
