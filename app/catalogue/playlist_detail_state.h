#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "bloc/qv_state.h"

#include <optional>
#include <vector>

namespace lirva::app::catalogue {

// One playlist as its page shows it: the playlist (none when the catalogue
// had none) and its songs in order (the very song objects that lookups and
// rating fills change in place).
struct PlaylistDetailData {
    std::optional<apple::Playlist> dataPlaylist;
    std::vector<apple::SongPtr> songs;

    // Deep copies of the songs, each read back in its own storefront: the
    // queue never shares song objects with the page.
    [[nodiscard]] std::vector<apple::SongPtr> getCopySongs() const;
    // How many songs the playlist has: the service's count of all its
    // tracks when it gave one, else (and never less than) the songs read.
    [[nodiscard]] qint64 songCount() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const PlaylistDetailData &other) const {
        return dataPlaylist == other.dataPlaylist && songs == other.songs;
    }
};

class PlaylistDetailState final
    : public bloc::QvStateBase<PlaylistDetailState, PlaylistDetailData> {
public:
    using QvStateBase::QvStateBase;
    // Loading, without data or error.
    [[nodiscard]] static PlaylistDetailState initial() {
        return PlaylistDetailState(0, true, std::nullopt, {});
    }
};

} // namespace lirva::app::catalogue
