#pragma once

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/song/song_lists.h"
#include "app/apple/station/station.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

class ArtistRelationships {
public:
    std::optional<AlbumRelationship> albums;
    std::optional<PlaylistRelationship> playlists;
    std::optional<StationRelationship> station;

    [[nodiscard]] static ArtistRelationships fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const;

    // A single by its flag, or by a name ending " - EP" or " - Single" (any
    // dash, any letter case).
    [[nodiscard]] static bool isSingleRelease(const Album &album);
    [[nodiscard]] std::vector<Album> singleAlbums() const;
    [[nodiscard]] std::vector<Album> multiAlbums() const;

    bool operator==(const ArtistRelationships &other) const {
        return playlists == other.playlists && station == other.station && albums == other.albums;
    }

private:
    [[nodiscard]] std::vector<Album> sortedAlbums(bool singles) const;
};

// The views of the catalogue's artist request.
class ArtistViews {
public:
    std::optional<SongResponse> topSongs;
    std::optional<ArtistRelationship> similarArtists;
    std::optional<AlbumRelationship> singles;
    std::optional<AlbumRelationship> fullAlbums;
    std::optional<AlbumRelationship> latestRelease;

    [[nodiscard]] static ArtistViews fromMap(const Json &map, const ReadContext &context);
    // Empty album views are kept, so they survive a copy.
    [[nodiscard]] Json toMap() const;
    bool operator==(const ArtistViews &other) const {
        return topSongs == other.topSongs && similarArtists == other.similarArtists &&
               singles == other.singles && fullAlbums == other.fullAlbums &&
               latestRelease == other.latestRelease;
    }
};

} // namespace lirva::app::apple
