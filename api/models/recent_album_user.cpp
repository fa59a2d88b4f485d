/*
 * Expands the model definition macro for RecentAlbumUser in one source file.
 */
#include "api/models/recent_album_user.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RecentAlbumUser)

} // namespace lirva::api::models
