/*
 * Provides the codec functions of FamilyPlaybackDeviceDto from its fields().
 */
#include "api/models/family_playback_device_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(FamilyPlaybackDeviceDto)

} // namespace lirva::api::models
