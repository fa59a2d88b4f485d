/*
 * Expands the definition macro for OwnerPlaybackDeviceDto in a single translation unit.
 */
#include "api/models/owner_playback_device_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(OwnerPlaybackDeviceDto)

} // namespace lirva::api::models
