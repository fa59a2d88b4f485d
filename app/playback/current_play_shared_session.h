#pragma once

#include "app/apple/song/song.h"
#include "app/playback/current_play_model.h"
#include "app/services/common/now_playing_item.h"

#include <optional>

// How a follower's current play compares its own queue and player with a
// shared session's state.
namespace lirva::app::playback {

// Whether the system player's item is `song`: by catalogue id, by ISRC key,
// else by title and (when the player reports one) artist.
[[nodiscard]] bool
nowPlayingMatchesSong(const std::optional<services::common::NowPlayingItem> &item,
                      const apple::SongPtr &song);

// Whether two queues hold the same list: the same source, else the same
// length with every earlier song's ISRC key in the later queue.
[[nodiscard]] bool sharedSessionIsSamePlaylist(const std::optional<CurrentPlayModel> &previous,
                                               const std::optional<CurrentPlayModel> &target);

// Places from the previous queue's current song to the target's current
// song, counted in the previous queue; 0 when unknown.
[[nodiscard]] int sharedSessionRelativeIndex(const std::optional<CurrentPlayModel> &previous,
                                             const std::optional<CurrentPlayModel> &target);

} // namespace lirva::app::playback
