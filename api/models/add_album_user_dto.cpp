/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for AddAlbumUserDto in one translation unit.
 */
#include "api/models/add_album_user_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AddAlbumUserDto)

} // namespace lirva::api::models
