/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for CheckAlbumDto in one translation unit.
 */
#include "api/models/check_album_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(CheckAlbumDto)

} // namespace lirva::api::models
