#pragma once

#include "app/services/common/playback_types.h"
#include "toolkit/value_fwd.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::common {

// The system player's report of the item it plays, read from the host's
// "nowPlayingInfo" answer. Equality looks only at what identifies one play of
// an item: id, media type, title and queue entry.
struct NowPlayingItem {
    std::optional<QString> id{};
    std::optional<MediaType> mediaType{};
    std::optional<QString> title{};
    std::optional<QString> artist{};
    std::optional<qint64> rating{};
    std::optional<QString> artwork{};
    std::optional<QString> albumTitle{};
    std::optional<bool> isCloudItem{};
    std::optional<QString> releaseDate{};
    std::optional<QString> albumArtistPersistentID{};
    std::optional<QString> artistPersistentID{};
    std::optional<qint64> playCount{};
    std::optional<QString> lyrics{};
    // The ISRC key.
    std::optional<QString> isrc{};
    // The player's queue entry: tells two plays of one song apart.
    std::optional<QString> playbackEntryId{};
    // The player plays the song's preview clip, not the song.
    std::optional<bool> isPreview{};

    // None for a value that is not a map or an empty map. Never throws: the
    // answer comes from outside.
    [[nodiscard]] static std::optional<NowPlayingItem> fromMap(const toolkit::Value &map);
    [[nodiscard]] toolkit::Value toMap() const;
    [[nodiscard]] QString toJson() const;
    [[nodiscard]] QString toString() const;

    bool operator==(const NowPlayingItem &other) const {
        return id == other.id && mediaType == other.mediaType && title == other.title &&
               playbackEntryId == other.playbackEntryId;
    }
};

// Where the player was when it told of a change ("/player" event): the sync
// takes it instead of asking the host again.
struct NativePositionReport {
    double position = 0.0;
    // Milliseconds since the Unix epoch when the event arrived.
    qint64 timestamp = 0;
    // The current item's duration in seconds (0 when unknown).
    double duration = 0.0;
};

} // namespace lirva::app::services::common
