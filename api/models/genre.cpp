/*
 * Instantiates the JSON, equality, hash and text functions of Genre.
 */
#include "api/models/genre.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Genre)

} // namespace lirva::api::models
