/*
 * Defines the operations that FamilyPlaybackDeviceSessionDto declares through its macro.
 */
#include "api/models/family_playback_device_session_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(FamilyPlaybackDeviceSessionDto)

} // namespace lirva::api::models
