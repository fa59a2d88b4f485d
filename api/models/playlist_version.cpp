/*
 * Expands the definition macro for PlaylistVersion in a single translation unit.
 */
#include "api/models/playlist_version.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlaylistVersion)

} // namespace lirva::api::models
