/*
 * Provides the codec functions of GenreAttributes from its single field.
 */
#include "api/models/genre_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(GenreAttributes)

} // namespace lirva::api::models
