#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::playback {

using ResourceList = std::vector<std::shared_ptr<const apple::Resource>>;

// The ISRC key every part of playback compares songs by.
[[nodiscard]] std::optional<QString> currentPlayIsrcKey(const std::optional<QString> &isrc);

// The play queue: an immutable value. Building one drops songs that cannot
// play (unavailable, or loaded without duration or play parameters) and,
// unless duplicates are kept, later songs whose ISRC key repeats; `current`
// is stored as given (callers find a song's position through the lookups).
class CurrentPlayModel {
public:
    // Every member has its default, so callers name only what they set.
    struct Args {
        std::optional<int> current{};
        std::optional<std::vector<apple::SongPtr>> songs{};
        std::optional<QString> sourceId{};
        std::optional<ResourceList> resources{};
        bool preserveDuplicateTracks = false;
    };

    explicit CurrentPlayModel(std::optional<QString> name);
    CurrentPlayModel(std::optional<QString> name, Args args);

    [[nodiscard]] const std::optional<int> &current() const { return current_; }
    [[nodiscard]] const std::optional<std::vector<apple::SongPtr>> &songs() const { return songs_; }
    [[nodiscard]] const std::optional<QString> &name() const { return name_; }
    [[nodiscard]] const std::optional<QString> &sourceId() const { return sourceId_; }
    [[nodiscard]] const std::optional<ResourceList> &resources() const { return resources_; }
    [[nodiscard]] bool preserveDuplicateTracks() const { return preserveDuplicateTracks_; }

    [[nodiscard]] const QHash<QString, apple::SongPtr> &songsByIsrc() const { return songsByIsrc_; }
    [[nodiscard]] const QHash<QString, int> &indexByIsrc() const { return indexByIsrc_; }
    [[nodiscard]] const QHash<QString, int> &indexByCatalogId() const { return indexByCatalogId_; }

    [[nodiscard]] apple::SongPtr currentSong() const;

    struct Changes {
        std::optional<int> current;
        std::optional<std::vector<apple::SongPtr>> songs;
        std::optional<bool> preserveDuplicateTracks;
    };
    [[nodiscard]] CurrentPlayModel copyWith() const;
    [[nodiscard]] CurrentPlayModel copyWith(Changes changes) const;
    [[nodiscard]] std::vector<apple::SongPtr> copySongs() const;
    // Records a station song: replaces `replacePlaceholder` (that very object)
    // or appends, makes it current and keeps repeated ISRCs.
    [[nodiscard]] CurrentPlayModel
    recordStationSong(const apple::SongPtr &song,
                      const apple::SongPtr &replacePlaceholder = {}) const;

    [[nodiscard]] apple::Json toMap() const;
    // The stored form (no duplicate flag).
    [[nodiscard]] apple::Json toDtoMap() const;
    // Reads the stored form back; never throws for a malformed entry (the
    // cache is outside input): such songs and resources are skipped.
    [[nodiscard]] static CurrentPlayModel fromDtoMap(const apple::Json &map,
                                                     const std::optional<QString> &storefront,
                                                     bool preserveDuplicateTracks = false);

    [[nodiscard]] QString toString() const;
    bool operator==(const CurrentPlayModel &other) const;

private:
    std::optional<int> current_;
    std::optional<std::vector<apple::SongPtr>> songs_;
    std::optional<QString> name_;
    std::optional<QString> sourceId_;
    std::optional<ResourceList> resources_;
    bool preserveDuplicateTracks_ = false;
    QHash<QString, apple::SongPtr> songsByIsrc_;
    QHash<QString, int> indexByIsrc_;
    QHash<QString, int> indexByCatalogId_;
};

} // namespace lirva::app::playback
