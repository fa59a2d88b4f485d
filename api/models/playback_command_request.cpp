/*
 * Expands the definition macro for PlaybackCommandRequest in a single translation unit.
 */
#include "api/models/playback_command_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(PlaybackCommandRequest)

} // namespace lirva::api::models
