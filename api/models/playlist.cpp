/*
 * Expands the definition macro for Playlist in a single translation unit.
 */
#include "api/models/playlist.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(Playlist)

} // namespace lirva::api::models
