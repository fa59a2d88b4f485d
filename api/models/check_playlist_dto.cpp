/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CheckPlaylistDto in one translation unit.
 */
#include "api/models/check_playlist_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CheckPlaylistDto)

} // namespace lirva::api::models
