/*
 * Expands the definition macro for PlaylistAttributes in a single translation unit.
 */
#include "api/models/playlist_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlaylistAttributes)

} // namespace lirva::api::models
