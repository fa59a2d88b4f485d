/*
 * Expands the definition macro for OwnerPlaybackDeviceSessionDto in a single translation unit.
 */
#include "api/models/owner_playback_device_session_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(OwnerPlaybackDeviceSessionDto)

} // namespace lirva::api::models
