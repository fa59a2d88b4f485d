/*
 * Expands LIRVA_API_MODEL_DEFINE for UpdateRatingArtist, matching LIRVA_API_MODEL in its header.
 */
#include "api/models/update_rating_artist.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(UpdateRatingArtist)

} // namespace lirva::api::models
