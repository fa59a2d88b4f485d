/*
 * Expands the model definition macro for RatingArtistUser in one source file.
 */
#include "api/models/rating_artist_user.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RatingArtistUser)

} // namespace lirva::api::models
