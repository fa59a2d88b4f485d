/*
 * Reduces a song list to one row per ISRC key, or indexes the songs by that key, in one pass over
 * the list either way.
 */
#include "app/apple/song/song_isrc_group.h"

namespace lirva::app::apple {

std::vector<SongIsrcGroup> groupSongsByIsrc(const std::vector<SongPtr> &songs) {
    std::vector<SongIsrcGroup> groups;
    QHash<QString, std::size_t> groupOfKey;
    for (const SongPtr &song : songs) {
        const std::optional<QString> key = song->isrcKey();
        if (!key) {
            groups.push_back({song, 1});
            continue;
        }
        const auto found = groupOfKey.constFind(*key);
        if (found != groupOfKey.constEnd()) {
            ++groups[*found].count;
            continue;
        }
        // The size before the push is the index the new group will get, so this must run first:
        // with two groups present it stores 2.
        groupOfKey.insert(*key, groups.size());
        groups.push_back({song, 1});
    }
    return groups;
}

SongIsrcIndex::SongIsrcIndex(const std::vector<SongPtr> &songs) {
    index_.reserve(static_cast<qsizetype>(songs.size()));
    for (const SongPtr &song : songs) {
        if (const std::optional<QString> key = song->isrcKey()) {
            index_[*key].push_back(song);
        }
    }
}

const std::vector<SongPtr> *SongIsrcIndex::find(const QString &key) const {
    const auto found = index_.constFind(key);
    // The pointer leads into the hash, so it holds only as long as this index lives and is not
    // assigned anew.
    return found == index_.constEnd() ? nullptr : &*found;
}

} // namespace lirva::app::apple
