/*
 * Expands LIRVA_API_MODEL_DEFINE for SubmitPlaybackCommandResponse, to match LIRVA_API_MODEL in
 * its struct.
 */
#include "api/models/submit_playback_command_response.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SubmitPlaybackCommandResponse)

} // namespace lirva::api::models
