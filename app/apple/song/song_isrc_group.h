#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QHash>

#include <vector>

namespace lirva::app::apple {

// One row of a song list in which the songs of one recording show once.
struct SongIsrcGroup {
    SongPtr song; // the first song of the group
    int count = 1;

    bool operator==(const SongIsrcGroup &) const = default;
};

// Groups in the order their first songs appear; a song without an ISRC key is
// a group of its own.
[[nodiscard]] std::vector<SongIsrcGroup> groupSongsByIsrc(const std::vector<SongPtr> &songs);

// The songs of a list by ISRC key (one recording may have several catalogue
// ids), in list order.
class SongIsrcIndex {
public:
    explicit SongIsrcIndex(const std::vector<SongPtr> &songs);

    // Nullptr when no song has the key.
    [[nodiscard]] const std::vector<SongPtr> *find(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const { return index_.contains(key); }
    // The number of distinct keys.
    [[nodiscard]] qsizetype size() const { return index_.size(); }

private:
    QHash<QString, std::vector<SongPtr>> index_;
};

} // namespace lirva::app::apple
