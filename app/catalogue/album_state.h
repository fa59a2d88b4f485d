#pragma once

#include "app/apple/album/album.h"
#include "app/apple/song/song.h"
#include "bloc/qv_state.h"

#include <optional>
#include <vector>

namespace lirva::app::catalogue {

// One album as its page shows it: the album and its tracks (the very song
// objects of its "tracks" relationship, which the track lookup fills in
// place).
struct AlbumViewModel {
    std::optional<std::vector<apple::SongPtr>> songs;
    apple::Album album;

    // Deep copies of the tracks, each read back in its own storefront; empty
    // without tracks.
    [[nodiscard]] std::vector<apple::SongPtr> getCopySongs() const;
    bool operator==(const AlbumViewModel &other) const {
        return songs == other.songs && album == other.album;
    }
    [[nodiscard]] QString toString() const {
        return QStringLiteral("AlbumViewModel(") + album.id.value_or(QStringLiteral("null")) +
               QLatin1Char(')');
    }
};

class AlbumState final : public bloc::QvStateBase<AlbumState, AlbumViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// The tracks an album carries, or none.
[[nodiscard]] std::optional<std::vector<apple::SongPtr>> albumTracks(const apple::Album &album);

} // namespace lirva::app::catalogue
