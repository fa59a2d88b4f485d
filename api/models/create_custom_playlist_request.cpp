/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CreateCustomPlaylistRequest in one translation
 * unit.
 */
#include "api/models/create_custom_playlist_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CreateCustomPlaylistRequest)

} // namespace lirva::api::models
