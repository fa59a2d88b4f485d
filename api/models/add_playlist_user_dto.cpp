/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for AddPlaylistUserDto in one translation unit.
 */
#include "api/models/add_playlist_user_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AddPlaylistUserDto)

} // namespace lirva::api::models
