/*
 * Checks the ordering and filtering of library playlists on values built in memory, with no server
 * or store. A table of cases sorts whole lists and compares the resulting ids, the comparison is
 * then tested by itself on pairs, and the last test covers the text filter and the search text.
 */
#include "app/library/library_order.h"

#include <gtest/gtest.h>

namespace lirva::app::library {
namespace {

// Without a date the playlist still has attributes, just no dateAdded, so "undated" in these tests
// means a missing date and not missing attributes.
LibraryPlaylist libraryOrderPlaylist(const char *id, std::optional<const char *> added) {
    LibraryPlaylist playlist;
    playlist.id = QString::fromLatin1(id);
    // Must come before any access through attributes, here and in the tests that set a name or
    // notes later.
    playlist.attributes.emplace();
    if (added) {
        playlist.attributes->dateAdded = QString::fromLatin1(*added);
    }
    return playlist;
}

struct LibraryOrderCase {
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters
    // and digits.
    const char *name;
    std::vector<std::pair<const char *, std::optional<const char *>>> playlists;
    QStringList expected;
};

class LibraryOrderTest : public ::testing::TestWithParam<LibraryOrderCase> {};

TEST_P(LibraryOrderTest, NewestFirstDatedBeforeUndatedStable) {
    std::vector<LibraryPlaylist> list;
    for (const auto &[id, added] : GetParam().playlists) {
        list.push_back(libraryOrderPlaylist(id, added));
    }
    // Sorts in place. Expected ids list ties in their input order, so an unstable sort could fail
    // here.
    librarySortNewestFirst(list);
    QStringList ids;
    for (const LibraryPlaylist &playlist : list) {
        ids.push_back(playlist.id);
    }
    EXPECT_EQ(ids, GetParam().expected);
}

// Dates are compared as moments, not as text. In sameMomentKeepsOrder, 11:00+01:00 is 10:00Z, so
// all three tie and stay put. In offsetsCompareAsInstants, 12:00+03:00 is 09:00Z, so p.utc at
// 10:00Z is newer, although the text of p.east sorts higher.
INSTANTIATE_TEST_SUITE_P(
    Table, LibraryOrderTest,
    ::testing::Values(LibraryOrderCase{"newestFirst",
                                       {{"p.a", "2024-01-01T10:00:00Z"},
                                        {"p.b", "2025-03-01T10:00:00Z"},
                                        {"p.c", "2024-06-01T10:00:00Z"}},
                                       {"p.b", "p.c", "p.a"}},
                      // Undated playlists go last whatever their place, in their order.
                      LibraryOrderCase{"undatedLastInTheirOrder",
                                       {{"p.u1", std::nullopt},
                                        {"p.a", "2024-01-01T10:00:00Z"},
                                        {"p.u2", std::nullopt},
                                        {"p.b", "2025-01-01T10:00:00Z"}},
                                       {"p.b", "p.a", "p.u1", "p.u2"}},
                      LibraryOrderCase{"unparsableCountsAsUndated",
                                       {{"p.bad", "yesterday"}, {"p.a", "2020-01-01T00:00:00Z"}},
                                       {"p.a", "p.bad"}},
                      LibraryOrderCase{"sameMomentKeepsOrder",
                                       {{"p.x", "2024-01-01T10:00:00Z"},
                                        {"p.y", "2024-01-01T11:00:00+01:00"},
                                        {"p.z", "2024-01-01T10:00:00.000Z"}},
                                       {"p.x", "p.y", "p.z"}},
                      LibraryOrderCase{"offsetsCompareAsInstants",
                                       {{"p.east", "2024-01-01T12:00:00+03:00"},
                                        {"p.utc", "2024-01-01T10:00:00Z"}},
                                       {"p.utc", "p.east"}}),
    [](const ::testing::TestParamInfo<LibraryOrderCase> &info) { return info.param.name; });

// Standard sorting needs this contract: nothing is newer than itself, and two playlists are never
// each newer than the other. Two undated ones compare false both ways, which makes them equivalent
// and leaves their order to the stable sort.
TEST(LibraryOrderRule, ComparisonIsAStrictWeakOrdering) {
    const LibraryPlaylist dated = libraryOrderPlaylist("p.d", "2024-01-01T10:00:00Z");
    const LibraryPlaylist older = libraryOrderPlaylist("p.o", "2023-01-01T10:00:00Z");
    const LibraryPlaylist undated = libraryOrderPlaylist("p.u", std::nullopt);
    const LibraryPlaylist undated2 = libraryOrderPlaylist("p.v", std::nullopt);
    EXPECT_TRUE(libraryNewerThan(dated, undated));
    EXPECT_FALSE(libraryNewerThan(undated, dated));
    EXPECT_FALSE(libraryNewerThan(undated, undated2));
    EXPECT_FALSE(libraryNewerThan(undated2, undated));
    EXPECT_FALSE(libraryNewerThan(dated, dated));
    EXPECT_TRUE(libraryNewerThan(dated, older));
    EXPECT_FALSE(libraryNewerThan(older, dated));
}

TEST(LibraryOrderRule, QueryMatchesNameAndBothNotesIgnoringCaseAndBlanks) {
    LibraryPlaylist playlist = libraryOrderPlaylist("p.1", std::nullopt);
    playlist.attributes->name = QStringLiteral("Road Trip");
    playlist.attributes->description =
        apple::EditorialNotes{QStringLiteral("Summer Songs"), QStringLiteral("Short Note")};
    const std::vector<LibraryPlaylist> list{playlist};
    EXPECT_EQ(libraryFilter(list, QStringLiteral("  ROAD ")).size(), 1U);
    EXPECT_EQ(libraryFilter(list, QStringLiteral("summer")).size(), 1U);
    EXPECT_EQ(libraryFilter(list, QStringLiteral("short note")).size(), 1U);
    EXPECT_EQ(libraryFilter(list, QStringLiteral("winter")).size(), 0U);
    // A query of blanks alone counts as no filter and keeps the playlist.
    EXPECT_EQ(libraryFilter(list, QStringLiteral("   ")).size(), 1U);
    // The search text is already lower case, and the exact match pins the two blanks between the
    // name and the first note.
    EXPECT_EQ(librarySearchText(playlist), QStringLiteral("road trip  summer songs short note"));
}

} // namespace
} // namespace lirva::app::library
