/*
 * Generates the codec functions of FriendLikedSongDto from its fields.
 */
#include "api/models/friend_liked_song_dto.h"

namespace lirva::api::models {

LIRVA_API_MODEL_DEFINE(FriendLikedSongDto)

} // namespace lirva::api::models
