#pragma once

#include <QtCore/QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirva::app::components::song {

// Rows of a song list by the hash of a text key (a trimmed song id, an ISRC
// key, an artist id), any number of rows to a key, each row under one key at
// most. It keeps no keys, only their hashes: one open-addressed table of the
// distinct hashes, each with its first row, and beside it, per row, the next
// row under the same hash. Building it allocates nothing per row and compares
// no strings, which were most of a long list's build (a node per row in a
// multi-hash, and a compare with every key met on the way to a free slot).
// A look-up therefore yields every row indexed under the same hash, and the
// caller keeps those whose song has the key.
class SongRowIndex {
public:
    // A hash of 32 bits: two keys of one hash share a list of rows, which
    // the caller's check sorts out, and a slot is half the size.
    using Hash = std::uint32_t;
    struct Entry {
        int row;
        Hash hash;
    };

    // The hash a key is indexed and looked up by.
    [[nodiscard]] static Hash hashOf(QStringView key);

    void clear();
    // Room for rows 0 to `rows` - 1 without growing.
    void reserve(std::size_t rows);
    // Indexes `row` under `hash`, instead of where it was.
    void insert(int row, Hash hash);
    // Inserts each entry in turn: the same as `insert` for every one, with
    // the table's slots fetched from memory a few entries ahead, as a long
    // list's hashes land anywhere in a table larger than the processor's
    // caches.
    void insertAll(const std::vector<Entry> &entries);
    // Asks for the slot `hash` is first looked for in, to be written: an
    // insert of `hash` soon after finds it there, unless the table grew in
    // between.
    void fetch(Hash hash) const {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[hash & mask_], 1);
        }
    }
    // Takes `row` out, wherever it was indexed; a row not indexed, nothing.
    void remove(int row);
    // The number of rows indexed.
    [[nodiscard]] std::size_t size() const { return rows_; }

    // Calls `visit(row)` for every row indexed under `hash`, in no order.
    template <typename Visit>
    void forEach(Hash hash, Visit &&visit) const {
        if (slots_.empty()) {
            return;
        }
        const Slot &slot = slots_[find(hash)];
        for (int row = slot.first; row != kEnd; row = next_[std::size_t(row)]) {
            visit(row);
        }
    }

private:
    // The end of a row list, and a slot without one.
    static constexpr int kEnd = -1;
    // A row that is not indexed.
    static constexpr int kOut = -2;
    struct Slot {
        Hash hash = 0;
        int first = kEnd;
    };

    // The slot of `hash`, or the free slot where it would go.
    [[nodiscard]] std::size_t find(Hash hash) const;
    // Room for `hashes` distinct hashes without growing.
    void reserveHashes(std::size_t hashes);
    void grow(std::size_t capacity);
    void removeSlot(std::size_t at);

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    // Slots in use: distinct hashes.
    std::size_t hashes_ = 0;
    std::size_t rows_ = 0;
    // Per row: the next row under its hash, kEnd, or kOut.
    std::vector<int> next_;
    // Per row indexed: its hash.
    std::vector<Hash> rowHash_;
};

} // namespace lirva::app::components::song
