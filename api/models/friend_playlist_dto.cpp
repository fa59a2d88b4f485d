/*
 * Expands the field list of FriendPlaylistDto into its codec functions.
 */
#include "api/models/friend_playlist_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(FriendPlaylistDto)

} // namespace lirva::api::models
