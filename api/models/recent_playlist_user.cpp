/*
 * Expands the model definition macro for RecentPlaylistUser in one source file.
 */
#include "api/models/recent_playlist_user.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RecentPlaylistUser)

} // namespace lirva::api::models
