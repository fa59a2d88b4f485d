/*
 * Expands the model definition macro for RegisterOwnerPlaybackDeviceRequest in one source file.
 */
#include "api/models/register_owner_playback_device_request.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(RegisterOwnerPlaybackDeviceRequest)

} // namespace lirva::api::models
