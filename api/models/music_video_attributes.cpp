/*
 * Expands the definition macro for MusicVideoAttributes outside the header that others include.
 */
#include "api/models/music_video_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(MusicVideoAttributes)

} // namespace lirva::api::models
