/*
 * Expands the model's definition macro here, so including its header does not repeat it.
 */
#include "api/models/music_video.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(MusicVideo)

} // namespace lirva::api::models
