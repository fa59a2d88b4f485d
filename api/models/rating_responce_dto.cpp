/*
 * Expands the model definition macro for RatingResponceDto in one source file.
 */
#include "api/models/rating_responce_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RatingResponceDto)

} // namespace lirva::api::models
