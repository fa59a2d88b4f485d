#include "app/components/song/list/song_row_index.h"

#include "app/apple/song/song_checks.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <bit>
#include <utility>

namespace lirva::app::components::song {

namespace {

// The table of hashes is at most half full, so a probe ends soon.
constexpr std::size_t kSongRowIndexLoad = 2;
constexpr std::size_t kSongRowIndexMinimum = 16;

} // namespace

SongRowIndex::Hash SongRowIndex::hashOf(QStringView key) {
    // The process's seed, as Qt's own hashes take it, so that keys chosen to
    // collide (song ids come from the network) cannot be made ahead.
    // Folded as a song's checks' hashes are (`Song::checks`), which a list
    // indexes its songs by.
    return apple::foldSongHash(qHash(key, QHashSeed::globalSeed()));
}

void SongRowIndex::clear() {
    slots_ = {};
    mask_ = 0;
    hashes_ = 0;
    rows_ = 0;
    next_ = {};
    rowHash_ = {};
}

void SongRowIndex::reserve(std::size_t rows) {
    reserveHashes(rows);
    next_.reserve(rows);
    rowHash_.reserve(rows);
}

void SongRowIndex::reserveHashes(std::size_t hashes) {
    const std::size_t wanted =
        std::bit_ceil(std::max(hashes * kSongRowIndexLoad, kSongRowIndexMinimum));
    if (wanted > slots_.size()) {
        grow(wanted);
    }
}

std::size_t SongRowIndex::find(Hash hash) const {
    std::size_t at = hash & mask_;
    while (slots_[at].first != kEnd && slots_[at].hash != hash) {
        at = (at + 1) & mask_;
    }
    return at;
}

void SongRowIndex::insertAll(const std::vector<Entry> &entries) {
    // No growth on the way, so a slot fetched ahead is still the slot.
    reserveHashes(hashes_ + entries.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size()) {
            __builtin_prefetch(&slots_[entries[i + kAhead].hash & mask_], 1);
        }
        insert(entries[i].row, entries[i].hash);
    }
}

void SongRowIndex::insert(int row, Hash hash) {
    const auto index = std::size_t(row);
    if (index >= next_.size()) {
        next_.resize(index + 1, kOut);
        rowHash_.resize(index + 1, 0);
    } else if (next_[index] != kOut) {
        remove(row);
    }
    if ((hashes_ + 1) * kSongRowIndexLoad > slots_.size()) {
        grow(std::max(slots_.size() * 2, kSongRowIndexMinimum));
    }
    Slot &slot = slots_[find(hash)];
    if (slot.first == kEnd) {
        slot.hash = hash;
        ++hashes_;
    }
    next_[index] = slot.first;
    slot.first = row;
    rowHash_[index] = hash;
    ++rows_;
}

void SongRowIndex::remove(int row) {
    const auto index = std::size_t(row);
    if (row < 0 || index >= next_.size() || next_[index] == kOut) {
        return;
    }
    const std::size_t at = find(rowHash_[index]);
    Slot &slot = slots_[at];
    if (slot.first == row) {
        slot.first = next_[index];
    } else {
        int before = slot.first;
        while (next_[std::size_t(before)] != row) {
            before = next_[std::size_t(before)];
        }
        next_[std::size_t(before)] = next_[index];
    }
    next_[index] = kOut;
    --rows_;
    if (slot.first == kEnd) {
        removeSlot(at);
    }
}

void SongRowIndex::removeSlot(std::size_t at) {
    // Linear probing without markers of removed slots: every slot further
    // along the run that may sit in the hole moves back into it, so that no
    // look-up stops short at the hole.
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask_; slots_[next].first != kEnd;
         next = (next + 1) & mask_) {
        const std::size_t home = slots_[next].hash & mask_;
        // The slot stays where it is when its home lies cyclically in
        // (hole, next].
        const bool stays =
            hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{};
    --hashes_;
}

void SongRowIndex::grow(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    mask_ = capacity - 1;
    for (const Slot &slot : old) {
        if (slot.first != kEnd) {
            slots_[find(slot.hash)] = slot;
        }
    }
}

} // namespace lirva::app::components::song
