#pragma once

#include "app/apple/song/song.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::share_link {

using shared_playback::Json;
using shared_playback::SharedQueueItem;

// A bounded stretch of the local play queue around the current song: the
// songs that can be named in a shared queue (they have a catalogue id) and
// those that cannot yet.
struct SharedQueueSourceWindow {
    std::vector<apple::SongPtr> songs;
    // Index in `songs` of the local current song; none when that song has no
    // catalogue id.
    std::optional<int> currentIndex;
    // Index in the local queue where the window begins.
    int windowStart = 0;
    std::vector<apple::SongPtr> unresolvedSongs;

    [[nodiscard]] int unresolvedSongCount() const {
        return static_cast<int>(unresolvedSongs.size());
    }
};

// Translates between the host's local play queue (songs and a current index)
// and the shared queue (items named by track instance ids). A rebuilt queue
// gives each song the id the same song already has in the authoritative
// queue, so an unchanged or rotated queue keeps its ids and controllers keep
// pointing at the right entries; only new songs get new ids.
//
// Songs are one song when their catalogue ids match, else their ISRCs, else
// their names with artist names (texts trimmed and lower-cased). Everything
// but `buildCanonical` answers none rather than failing.
class PlayableQueueBuilder {
public:
    static constexpr int kWindowSize = 5000;
    static constexpr int kWindowStep = 2500;

    using UuidSource = std::function<QString()>;

    // `newUuid` makes the ids of new entries (random version 4 UUIDs by
    // default).
    explicit PlayableQueueBuilder(UuidSource newUuid = {});

    [[nodiscard]] SharedQueueSourceWindow sourceWindow(const std::vector<apple::SongPtr> &songs,
                                                       int currentIndex) const;
    // One item per song, in the songs' order. Throws std::invalid_argument
    // for a song without a catalogue id.
    [[nodiscard]] std::vector<SharedQueueItem>
    buildCanonical(const std::vector<apple::SongPtr> &songs, std::optional<int> currentIndex,
                   const std::optional<QString> &currentTrackInstanceId,
                   const std::vector<SharedQueueItem> &authoritative) const;
    // How far `canonical` is `authoritative` rotated (0: equal entry for
    // entry); none when it is not a rotation of it.
    [[nodiscard]] static std::optional<int>
    rotationOffset(const std::optional<std::vector<SharedQueueItem>> &authoritative,
                   const std::vector<SharedQueueItem> &canonical);
    // The entry of `queue` the native player plays, told by its catalogue
    // id, ISRC, or title and artist; ambiguity resolves to `currentIndex`
    // when that entry is among the candidates.
    [[nodiscard]] static std::optional<int>
    resolveObservedIndex(int currentIndex, const std::optional<QString> &catalogId,
                         const std::optional<QString> &isrc, const std::optional<QString> &title,
                         const std::optional<QString> &artist,
                         const std::vector<SharedQueueItem> &queue);

    // The catalogue id a song is shared under (trimmed; none when empty).
    [[nodiscard]] static std::optional<QString> catalogIdOf(const apple::Song &song);

private:
    UuidSource newUuid_;
};

// Trimmed and lower-cased, none when empty: how song names, artists, ids
// and ISRCs are compared.
[[nodiscard]] std::optional<QString> normalizedSongText(const std::optional<QString> &text);
// The catalogue map each shared queue item carries: the song's save form
// without links, type, the user's own rating, and with artwork and previews
// cut to what a follower shows.
[[nodiscard]] Json sharedPlaybackSongMetadata(const apple::Song &song);
// A copy of `metadata` whose rating is the local user's (none removes it).
[[nodiscard]] Json sharedPlaybackSongMetadataForUser(const Json &metadata,
                                                     std::optional<qint64> rating);

} // namespace lirva::app::share_link
