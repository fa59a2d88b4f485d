/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for AddRatingArtistUserDto in one translation unit.
 */
#include "api/models/add_rating_artist_user_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AddRatingArtistUserDto)

} // namespace lirva::api::models
