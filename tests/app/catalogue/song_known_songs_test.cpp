/*
 * Tests the set of already heard ISRCs that SongKnownSongs loads from a backend callback and keeps
 * in the SongStore. The fixture's callback counts its calls and returns whatever answer holds at
 * that moment, so a test can change the reply between two reads. The calls show when a load is
 * repeated and when the stored set is enough.
 */
#include "app/catalogue/song_known_songs.h"
#include "app/catalogue/song_store.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::catalogue {
namespace {

apple::SongPtr knownSongsSong(std::optional<std::string> isrc) {
    apple::Json attributes = {{"name", "Song"}};
    if (isrc) {
        // Without an ISRC the attribute is missing altogether, not present and empty.
        attributes["isrc"] = *isrc;
    }
    const apple::Json map = {{"id", "1"}, {"type", "songs"}, {"attributes", attributes}};
    return apple::Song::fromMap(map, apple::ReadContext{});
}

// The known songs with a backend answering `answer` (counting its calls).
class SongKnownSongsTest : public ::testing::Test {
protected:
    SongKnownSongsTest() : known(store) {
        KnownSongsDeps deps;
        deps.listenedIsrcs = [this]() -> QCoro::Task<std::vector<std::optional<QString>>> {
            ++fetches;
            co_return answer;
        };
        known.setDeps(std::move(deps));
    }

    // Stands before known, which is built on it and must be destroyed first.
    SongStore store;
    SongKnownSongs known;
    std::vector<std::optional<QString>> answer;
    int fetches = 0;
};

TEST_F(SongKnownSongsTest, TheBackendListReplacesTheSetOnceAndSkipsRowsWithoutIsrc) {
    // One key is lower case and one row has no key: the store ends up with two upper-case ISRCs.
    answer = {QStringLiteral("qzfke2400001"), std::nullopt, QStringLiteral("QZFKE2400002")};
    int announced = 0;
    QObject::connect(&store, &SongStore::recentsChanged, &store, [&announced]() { ++announced; });
    test::runTask(known.loadRecentsAsync());
    EXPECT_EQ(store.recents(),
              (QSet<QString>{QStringLiteral("QZFKE2400001"), QStringLiteral("QZFKE2400002")}));
    EXPECT_EQ(known.recentsState(), std::optional<bool>(true));
    EXPECT_EQ(announced, 1);
    // The first load succeeded, so this one returns without asking the backend again.
    test::runTask(known.loadRecentsAsync());
    EXPECT_EQ(fetches, 1);
}

TEST_F(SongKnownSongsTest, AnEmptyListLetsALaterReadLoadAgain) {
    // An empty reply leaves the state unset, not true, which is why the next read fetches again.
    // That read already returns the new count of 1.
    EXPECT_EQ(known.recents(), 0);
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(known.recentsState().has_value());
    answer = {QStringLiteral("QZFKE2400003")};
    EXPECT_EQ(known.recents(), 1);
    EXPECT_EQ(fetches, 2);
    // A non-empty set loads nothing more.
    EXPECT_EQ(known.recents(), 1);
    EXPECT_EQ(fetches, 2);
}

TEST_F(SongKnownSongsTest, APlayedSongJoinsOnlyWithAnIsrc) {
    EXPECT_TRUE(known.addRecentSongs(*knownSongsSong("QZFKE2400004")));
    EXPECT_FALSE(known.addRecentSongs(*knownSongsSong(std::nullopt)));
    EXPECT_EQ(store.recents(), QSet<QString>{QStringLiteral("QZFKE2400004")});
}

TEST_F(SongKnownSongsTest, OnlyNewIsFalseWithoutSettings) {
    EXPECT_FALSE(known.onlyNew());
    // With no settings supplied the value is still kept for later reads.
    known.setOnlyNew(true);
    EXPECT_TRUE(known.onlyNew());
}

} // namespace
} // namespace lirva::app::catalogue
