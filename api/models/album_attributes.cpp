/*
 * Places the LIRVA_API_MODEL_DEFINE expansion for AlbumAttributes in one translation unit.
 */
#include "api/models/album_attributes.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(AlbumAttributes)

} // namespace lirva::api::models
