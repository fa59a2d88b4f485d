/*
 * Expands LIRVA_API_MODEL_DEFINE for SpotifyPlaylistMetadataBatchRequest, to match LIRVA_API_MODEL
 * in its struct.
 */
#include "api/models/spotify_playlist_metadata_batch_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SpotifyPlaylistMetadataBatchRequest)

} // namespace lirva::api::models
