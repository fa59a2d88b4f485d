/*
 * Expands LIRVA_API_MODEL_DEFINE for Song, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/song.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Song)

} // namespace lirva::api::models
