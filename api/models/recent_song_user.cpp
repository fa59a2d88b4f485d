/*
 * Expands the model definition macro for RecentSongUser in one source file.
 */
#include "api/models/recent_song_user.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RecentSongUser)

} // namespace lirva::api::models
