#include "app/components/song/list/song_row_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace lirva::app::components::song {
namespace {

using Hash = SongRowIndex::Hash;

std::vector<int> songRowIndexRows(const SongRowIndex &index, Hash hash) {
    std::vector<int> rows;
    index.forEach(hash, [&](int row) { rows.push_back(row); });
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(SongRowIndexTest, EveryRowOfAHashAnswersAndNoOther) {
    SongRowIndex index;
    // 1,000 rows under seven hashes, as a list with many songs per artist.
    for (int row = 0; row < 1'000; ++row) {
        index.insert(row, Hash(row % 7) * 1'000'003);
    }
    EXPECT_EQ(index.size(), 1'000u);
    for (Hash key = 0; key < 7; ++key) {
        const std::vector<int> rows = songRowIndexRows(index, key * 1'000'003);
        ASSERT_EQ(rows.size(), key < 6 ? 143u : 142u) << key;
        for (const int row : rows) {
            EXPECT_EQ(Hash(row % 7), key);
        }
    }
    EXPECT_TRUE(songRowIndexRows(index, 7 * 1'000'003).empty());
}

// Hashes whose home is the same slot, the last ones wrapping round the table's
// end: taking one out must leave the others where a look-up finds them.
TEST(SongRowIndexTest, TakingOutAHashLeavesTheOthersOfItsRunFindable) {
    SongRowIndex index;
    index.reserve(8); // 16 slots
    const std::vector<Hash> hashes{15, 31, 47, 0, 63, 14};
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        index.insert(int(i), hashes[i]);
    }
    for (const int out : {0, 2}) {
        index.remove(out);
        EXPECT_TRUE(songRowIndexRows(index, hashes[std::size_t(out)]).empty());
    }
    for (const int kept : {1, 3, 4, 5}) {
        EXPECT_EQ(songRowIndexRows(index, hashes[std::size_t(kept)]), std::vector<int>{kept})
            << kept;
    }
    EXPECT_EQ(index.size(), 4u);
}

// A list's build inserts its rows at once, into an index that already
// holds rows (a page after the first), some of them indexed again.
TEST(SongRowIndexTest, InsertingAllAtOnceIsInsertingEachInTurn) {
    SongRowIndex one;
    SongRowIndex all;
    for (int row = 0; row < 40; ++row) {
        one.insert(row, Hash(row % 5));
        all.insert(row, Hash(row % 5));
    }
    std::vector<SongRowIndex::Entry> entries;
    for (int row = 30; row < 5'000; ++row) {
        entries.push_back({row, Hash(row % 13) * 4'096});
    }
    for (const SongRowIndex::Entry &entry : entries) {
        one.insert(entry.row, entry.hash);
    }
    all.insertAll(entries);
    EXPECT_EQ(all.size(), 5'000u);
    for (Hash hash = 0; hash < 13 * 4'096; ++hash) {
        ASSERT_EQ(songRowIndexRows(all, hash), songRowIndexRows(one, hash)) << hash;
    }
    EXPECT_EQ(songRowIndexRows(all, 4).size(), 6u);
}

TEST(SongRowIndexTest, ARowIndexedAgainMovesAndARowNeverIndexedIsIgnored) {
    SongRowIndex index;
    index.insert(3, 101);
    index.insert(4, 101);
    index.insert(3, 202);
    EXPECT_EQ(songRowIndexRows(index, 101), std::vector<int>{4});
    EXPECT_EQ(songRowIndexRows(index, 202), std::vector<int>{3});
    index.remove(9);
    index.remove(-1);
    index.remove(3);
    index.remove(3);
    EXPECT_TRUE(songRowIndexRows(index, 202).empty());
    EXPECT_EQ(index.size(), 1u);
    index.clear();
    EXPECT_TRUE(songRowIndexRows(index, 101).empty());
    EXPECT_EQ(index.size(), 0u);
}

// Many inserts, moves and removals over few hashes whose homes collide,
// against a plain map of what each row was last indexed under.
TEST(SongRowIndexTest, AgreesWithAPlainMapThroughManyChanges) {
    SongRowIndex index;
    std::map<int, Hash> expected;
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> rowOf(0, 299);
    std::uniform_int_distribution<int> hashOf(0, 60);
    std::uniform_int_distribution<int> action(0, 2);
    for (int step = 0; step < 20'000; ++step) {
        const int row = rowOf(random);
        if (action(random) == 0) {
            index.remove(row);
            expected.erase(row);
        } else {
            // Multiples of 64 share their home in any table up to 64 slots.
            const Hash hash = Hash(hashOf(random)) * 64 + Hash(step % 3);
            index.insert(row, hash);
            expected[row] = hash;
        }
        if (step % 997 == 0 || step == 19'999) {
            ASSERT_EQ(index.size(), expected.size()) << step;
            std::set<Hash> hashes;
            for (const auto &[_, hash] : expected) {
                hashes.insert(hash);
            }
            for (const Hash hash : hashes) {
                std::vector<int> rows;
                for (const auto &[r, h] : expected) {
                    if (h == hash) {
                        rows.push_back(r);
                    }
                }
                ASSERT_EQ(songRowIndexRows(index, hash), rows) << step << " " << hash;
            }
        }
    }
}

} // namespace
} // namespace lirva::app::components::song
