/*
 * Expands the model definition macro for RatingSong in one source file.
 */
#include "api/models/rating_song.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RatingSong)

} // namespace lirva::api::models
