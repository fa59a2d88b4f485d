/*
 * Exercises the rules that turn a list of songs into a play queue: which songs may play, which
 * stay in the list, and how they are sorted or shuffled. The fixture joins SongQueueRules to
 * adjustable filters, a set of known songs, a refresher that records its calls, and a seed. Tests
 * set these first and then compare the resulting ids, since both content and order matter. Sorting
 * is asynchronous and is run to its end with runTask. A last test covers how KnownSongs takes in
 * entries without a usable ISRC.
 */
#include "apple_test_support.h"

#include "app/apple/song/known_songs.h"
#include "app/apple/song/song_queue_rules.h"
#include "tests/support/run_task.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lirva::app::apple {
namespace {

using test::appleSong;
using test::AppleSongDef;

// Blocks by sets of song ids and a map of artist ratings, which start out empty, so a song passes
// until a test adds its id or its artist.
class QueueRulesFilters : public ListeningFilters {
public:
    int artistRating(const QString &artistId) const override {
        return artistRatings.value(artistId, 0);
    }
    bool languageAllows(const Song &song) const override {
        return !blockedLanguage.contains(song.id.value_or(QString()));
    }
    bool genresAllow(const Song &song) const override {
        return !blockedGenre.contains(song.id.value_or(QString()));
    }
    bool yearAllows(const Song &song) const override {
        return !blockedYear.contains(song.id.value_or(QString()));
    }
    bool onlyNew() const override { return onlyNewOn; }

    QHash<QString, int> artistRatings;
    QSet<QString> blockedLanguage;
    QSet<QString> blockedGenre;
    QSet<QString> blockedYear;
    bool onlyNewOn = false;
};

class QueueRulesRefresher : public SongCacheRefresher {
public:
    QCoro::Task<void> refreshAsync(SongPtr song) override {
        // The id is noted before the possible failure, so a refresh that throws is still recorded.
        refreshed << song->id.value_or(QString());
        if (song->id == failOn) {
            // Thrown inside a coroutine, the error reaches the caller when the task is awaited, as
            // a real failed read would.
            throw std::runtime_error("cache read failed");
        }
        co_return;
    }
    QStringList refreshed;
    std::optional<QString> failOn;
};

class SongQueueRulesTest : public ::testing::Test {
protected:
    // The lambda reads seed when it is called, so a test can change the seed and the next shuffle
    // follows it.
    SongQueueRules rules{filters, known, refresher, [this] { return seed; }};
    QueueRulesFilters filters;
    KnownSongs known;
    QueueRulesRefresher refresher;
    std::uint64_t seed = 7;
};

QStringList queueRulesIds(const std::vector<SongPtr> &songs) {
    QStringList ids;
    for (const SongPtr &song : songs) {
        // A song without an id shows up as "?", which keeps the positions in the compared lists
        // aligned.
        ids << song->id.value_or(QStringLiteral("?"));
    }
    return ids;
}

TEST_F(SongQueueRulesTest, CanPlaySongTable) {
    filters.artistRatings.insert(QStringLiteral("art-disliked"), -1);
    filters.blockedLanguage.insert(QStringLiteral("lang"));
    filters.blockedGenre.insert(QStringLiteral("genre"));
    filters.blockedYear.insert(QStringLiteral("year"));
    // With only-new on for the whole table, heard and liked songs are refused unless allLoved or
    // currentPlay is passed.
    filters.onlyNewOn = true;
    known.setRecents({QStringLiteral(" gb0001 ")});
    struct Case {
        const char *name;
        SongPtr song;
        bool allLoved;
        bool currentPlay;
        bool expected;
    };
    // It has an id but no attributes, and that alone makes it unplayable.
    auto noAttributes = std::make_shared<Song>();
    noAttributes->id = QStringLiteral("bare");
    // After the song come allLoved, currentPlay and the expected answer. "liked but new" has an
    // ISRC that is not in the recents and is still refused, because its like counts as heard.
    const Case cases[] = {
        {"plain", appleSong({QStringLiteral("a"), QStringLiteral("US1")}), false, false, true},
        {"no attributes", noAttributes, false, false, false},
        {"disliked", appleSong({QStringLiteral("b"), std::nullopt, -1}), false, false, false},
        {"artist disliked",
         appleSong(
             {QStringLiteral("c"), std::nullopt, std::nullopt, QStringLiteral("art-disliked")}),
         false, false, false},
        {"language", appleSong({QStringLiteral("lang")}), false, false, false},
        {"other storefront",
         appleSong(
             {QStringLiteral("d"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("gb")}),
         false, false, false},
        {"known", appleSong({QStringLiteral("e"), QStringLiteral("GB0001")}), false, false, false},
        {"known, all loved", appleSong({QStringLiteral("e"), QStringLiteral("GB0001")}), true,
         false, true},
        {"known, playing now", appleSong({QStringLiteral("e"), QStringLiteral("gb0001")}), false,
         true, true},
        {"liked but new", appleSong({QStringLiteral("f"), QStringLiteral("US2"), 1}), false, false,
         false},
        {"genre", appleSong({QStringLiteral("genre")}), false, false, false},
        {"year", appleSong({QStringLiteral("year")}), false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rules.canPlaySong(*c.song, c.allLoved, c.currentPlay), c.expected) << c.name;
    }
}

TEST_F(SongQueueRulesTest, GoodSongsKeepTheChosenFirstSong) {
    const SongPtr a = appleSong({QStringLiteral("a"), std::nullopt, -1});
    const SongPtr b = appleSong({QStringLiteral("b"), std::nullopt, -1});
    // The first song is the one the user chose, so it stays although it is disliked; b has the
    // same rating but comes second and is dropped.
    EXPECT_EQ(queueRulesIds(rules.getGoodSongs({a})), QStringList{"a"});
    EXPECT_EQ(queueRulesIds(rules.getGoodSongs({a, b})), QStringList{"a"});

    filters.onlyNewOn = true;
    known.setRecents({QStringLiteral("US9")});
    const SongPtr first = appleSong({QStringLiteral("first"), QStringLiteral("US1"), 1});
    const SongPtr knownLiked = appleSong({QStringLiteral("known"), QStringLiteral("US9"), 1});
    // Both songs are liked, so the only-new check is lifted and the one heard before stays.
    EXPECT_EQ(queueRulesIds(rules.getGoodSongs({first, knownLiked})),
              (QStringList{"first", "known"})); // every song is liked
    const SongPtr knownPlain = appleSong({QStringLiteral("known2"), QStringLiteral("us9")});
    // One unliked song is enough to end the exception. The heard song goes, while the first stays
    // because of its place.
    EXPECT_EQ(queueRulesIds(rules.getGoodSongs({first, knownPlain})), QStringList{"first"});
    // An empty list counts as all loved, but a song without attributes has no like and makes the
    // answer false.
    EXPECT_TRUE(SongQueueRules::allLoved({}));
    EXPECT_FALSE(SongQueueRules::allLoved({std::make_shared<Song>()}));
}

TEST_F(SongQueueRulesTest, SortStartsAtTheChosenSong) {
    const SongPtr a = appleSong({QStringLiteral("a")});
    const SongPtr b = appleSong({QStringLiteral("b"), std::nullopt, -1});
    const SongPtr s = appleSong({QStringLiteral("S"), QStringLiteral("US5")});
    const SongPtr c = appleSong({QStringLiteral("c")});
    const SongPtr d = appleSong(
        {QStringLiteral("d"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("gb")});
    const std::vector<SongPtr> songs{a, b, s, c, d};
    const auto sorted = lirva::test::runTask(rules.sortSongsAudioAsync(songs, s));
    // Starting from S and wrapping round, the order is S, c, d, a, b. The playable c and a then
    // move ahead of d, which is in another storefront, and b, which is disliked.
    EXPECT_EQ(queueRulesIds(sorted), (QStringList{"S", "c", "a", "d", "b"}));
    // The refresh runs in list order, not in the sorted one, and leaves out the chosen song.
    EXPECT_EQ(refresher.refreshed, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(queueRulesIds(songs), (QStringList{"a", "b", "S", "c", "d"})); // sorted a copy
}

TEST_F(SongQueueRulesTest, SortEdgeCases) {
    const SongPtr a = appleSong({QStringLiteral("a")});
    const SongPtr unavailable = appleSong({QStringLiteral("u")});
    unavailable->loadedIsrc = LoadedState::unavailable;
    const SongPtr disliked = appleSong({QStringLiteral("x"), std::nullopt, -1});
    const SongPtr start = appleSong({QStringLiteral("S"), QStringLiteral("US5")});
    // " us5" has the same key as the US5 of the start song, so this counts as the same recording
    // under another id.
    const SongPtr sameRecording = appleSong({QStringLiteral("S2"), QStringLiteral(" us5")});
    sameRecording->attributes->rating = -1; // placed unchecked all the same

    // The start song is not in this list, and it is not added to the result. The one playable song
    // leads, followed by the two that cannot play.
    EXPECT_EQ(queueRulesIds(lirva::test::runTask(
                  rules.sortSongsAudioAsync({disliked, unavailable, a}, start))),
              (QStringList{"a", "u", "x"}));
    // S2 follows S directly, ahead of the playable a, although its dislike would otherwise send it
    // to the end.
    EXPECT_EQ(queueRulesIds(lirva::test::runTask(
                  rules.sortSongsAudioAsync({a, start, sameRecording}, start))),
              (QStringList{"S", "S2", "a"}));
    refresher.refreshed.clear();
    // Without a start song nothing is refreshed, but playable songs still come before the others.
    EXPECT_EQ(
        queueRulesIds(lirva::test::runTask(rules.sortSongsAudioAsync({a, disliked}, nullptr))),
        (QStringList{"a", "x"}));
    EXPECT_TRUE(refresher.refreshed.isEmpty());

    refresher.failOn = QStringLiteral("a");
    // A failed refresh is passed on to the caller; the sort does not swallow it and return a
    // partial order.
    EXPECT_THROW((void)lirva::test::runTask(rules.sortSongsAudioAsync({a}, start)),
                 std::runtime_error);
}

TEST_F(SongQueueRulesTest, ShufflePutsPlayableSongsFirstInASeededOrder) {
    std::vector<SongPtr> songs;
    for (int i = 0; i < 12; ++i) {
        // Songs 0, 4 and 8 get a rating of -1, which leaves 9 of the 12 playable.
        songs.push_back(appleSong({QString::number(i), std::nullopt, i % 4 == 0 ? -1 : 0}));
    }
    const std::vector<SongPtr> once = rules.shuffle(songs);
    const std::vector<SongPtr> again = rules.shuffle(songs);
    EXPECT_EQ(queueRulesIds(once), queueRulesIds(again)); // the same seed
    // Another seed must give another order, which shows that the seed is really used.
    seed = 8;
    EXPECT_NE(queueRulesIds(rules.shuffle(songs)), queueRulesIds(once));

    ASSERT_EQ(once.size(), 12U);
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i]->rating() == -1, i >= 9) << i; // 9 playable, then 3 disliked
    }
    QStringList sortedIds = queueRulesIds(once);
    QStringList expected = queueRulesIds(songs);
    std::sort(sortedIds.begin(), sortedIds.end());
    std::sort(expected.begin(), expected.end());
    // Comparing the sorted ids shows that the shuffle neither loses nor repeats a song.
    EXPECT_EQ(sortedIds, expected);
    EXPECT_TRUE(rules.shuffle({}).empty());
}

TEST(KnownSongs, OneEntryWithoutAnIsrcDoesNotEmptyTheSet) {
    KnownSongs known;
    // The result is the number of entries skipped: the absent one and the blank one. The other two
    // are kept under their trimmed, upper-case keys.
    EXPECT_EQ(known.setRecents({QStringLiteral(" usabc1 "), std::nullopt, QStringLiteral("  "),
                                QStringLiteral("GB2")}),
              2);
    EXPECT_EQ(known.count(), 2);
    EXPECT_TRUE(known.contains(QStringLiteral("USABC1")));
    // The list is sorted, so GB2 comes first although it was given last.
    EXPECT_EQ(known.toList(), (QStringList{"GB2", "USABC1"}));
    // add reports whether the song was taken in. Without an ISRC there is nothing to store, and
    // the count stays at 2 until fr3 is added.
    EXPECT_FALSE(known.add(*appleSong({QStringLiteral("n")})));
    EXPECT_TRUE(known.add(*appleSong({QStringLiteral("m"), QStringLiteral("fr3")})));
    EXPECT_EQ(known.count(), 3);
}

} // namespace
} // namespace lirva::app::apple
