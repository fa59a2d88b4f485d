/*
 * Expands LIRVA_API_MODEL_DEFINE for SongAttributes, to match LIRVA_API_MODEL in its struct.
 */
#include "api/models/song_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SongAttributes)

} // namespace lirva::api::models
