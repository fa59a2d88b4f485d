/*
 * Expands the definition macro for OwnerPlaybackNowPlayingDto in a single translation unit.
 */
#include "api/models/owner_playback_now_playing_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(OwnerPlaybackNowPlayingDto)

} // namespace lirva::api::models
