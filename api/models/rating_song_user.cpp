/*
 * Expands the model definition macro for RatingSongUser in one source file.
 */
#include "api/models/rating_song_user.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RatingSongUser)

} // namespace lirva::api::models
