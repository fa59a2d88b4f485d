#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::apple {
class Song;
}

namespace lirva::app::services::common::lirva {

// A copy of `base` followed by "trackId" and "playlistId" (trimmed, left out
// when blank) and "artistIds" (trimmed, blanks and repeats dropped, first
// place kept; left out when empty). `base` is not changed.
[[nodiscard]] utils::Json enrichListenedContentPayload(const utils::Json &base,
                                                       const std::vector<QString> &artistIds,
                                                       const std::optional<QString> &playlistId,
                                                       const std::optional<QString> &trackId);

// The body posted when a song counts as listened: the rating row ("isrc",
// "storeFront", "rating", 0 when unrated) enriched with the song's catalogue
// id, the playlist it played from and its artist ids; absent values left out.
[[nodiscard]] utils::Json listenedSongPayload(const apple::Song &song,
                                              const std::optional<QString> &storefront,
                                              const std::optional<QString> &playlistId = {});

} // namespace lirva::app::services::common::lirva
