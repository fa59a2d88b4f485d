/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CheckArtistsDto in one translation unit.
 */
#include "api/models/check_artists_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CheckArtistsDto)

} // namespace lirva::api::models
