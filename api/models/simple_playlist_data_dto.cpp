/*
 * Expands LIRVA_API_MODEL_DEFINE for SimplePlaylistDataDto, to match LIRVA_API_MODEL in its
 * struct.
 */
#include "api/models/simple_playlist_data_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(SimplePlaylistDataDto)

} // namespace lirva::api::models
