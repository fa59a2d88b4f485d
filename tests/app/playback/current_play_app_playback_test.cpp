// The listening rules of current play: what plays, the shuffled order and
// the order for a start song, under the app's listening filters.
#include "app/playback/current_play_app_playback.h"
#include "tests/app/playback/current_play_playback_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::playback::harness {
namespace {

// Joins the ids in order, so one string comparison checks both which songs are there and how they
// are arranged. A song without an id leaves an empty entry.
QString appPlaybackIds(const std::vector<apple::SongPtr> &songs) {
    QStringList ids;
    for (const auto &song : songs) {
        ids << song->id.value_or(QString());
    }
    return ids.join(QLatin1Char(','));
}

// Five songs of which s0, s2 and s4 can play, while s1 and s3 are held back for different reasons.
std::vector<apple::SongPtr> appPlaybackQueue() {
    auto songs = harnessSongs(5);
    // withRating returns a changed copy, so the slot has to be given the new pointer.
    songs[1] = songs[1]->withRating(-1);                // disliked
    songs[3]->currentStoreFront = QStringLiteral("de"); // another storefront
    return songs;
}

// The filters' switches and answers, changed by each case.
struct AppPlaybackSwitches {
    bool skipExplicit = false;
    bool skipCyrillic = false;
    bool onlyNew = false;
    // Rating by artist id. An id that is not in the hash reads as 0, neither liked nor disliked.
    QHash<QString, int> artists;
    QSet<QString> known;
};

// The filters keep the pointer and look at the switches on each call, so a test can change them
// after the rules are built. The switches must therefore outlive the rules.
CurrentPlayListeningFilters appPlaybackFilters(const AppPlaybackSwitches *switches) {
    CurrentPlayListeningFilters filters;
    filters.skipExplicit = [switches]() { return switches->skipExplicit; };
    filters.skipCyrillic = [switches]() { return switches->skipCyrillic; };
    filters.onlyNew = [switches]() { return switches->onlyNew; };
    filters.artistRating = [switches](const QString &id) { return switches->artists.value(id); };
    // Hands out a copy of the set, so a later insert shows up only when the rules ask again.
    filters.knownIsrcKeys = [switches]() { return switches->known; };
    return filters;
}

TEST(CurrentPlayAppPlayback, OnlyUsableSongsThatAreNotDislikedPlay) {
    AppPlaybackSwitches switches;
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches), {}, [] { return 1U; });
    const auto songs = appPlaybackQueue();
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s2,s4"));
    // One answer for each of s0 to s4, which must agree with the list that goodSongs returned
    // above.
    const bool expected[] = {true, false, true, false, true};
    for (std::size_t i = 0; i < songs.size(); ++i) {
        EXPECT_EQ(rules.canPlayCurrentSong(songs[i], songs), expected[i]) << i;
    }
}

TEST(CurrentPlayAppPlayback, AShufflePutsThePlayableSongsFirst) {
    AppPlaybackSwitches switches;
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches), {}, [] { return 7U; });
    const auto shuffled = rules.shuffle(appPlaybackQueue());
    // Songs that cannot play are moved back, not dropped. Checking the size here also keeps the
    // indexing below in range.
    ASSERT_EQ(shuffled.size(), 5U);
    QStringList firstThree;
    for (int i = 0; i < 3; ++i) {
        firstThree << *shuffled[static_cast<std::size_t>(i)]->id;
    }
    // Sorting removes the shuffled order, because only the set of the first three songs is fixed
    // and not their sequence.
    firstThree.sort();
    EXPECT_EQ(firstThree.join(QLatin1Char(',')), QStringLiteral("s0,s2,s4"));
}

TEST(CurrentPlayAppPlayback, TheStartSongLeadsAndSongsThatCannotPlayTrail) {
    AppPlaybackSwitches switches;
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches));
    const auto songs = appPlaybackQueue();
    // Counted round from s2 the queue reads s2, s3, s4, s0, s1. Taking out s3 and s1 leaves s2,
    // s4, s0, and the two follow in that same order.
    const auto sorted = test::runTask(rules.sortSongsAudioAsync(songs, songs[2]));
    EXPECT_EQ(appPlaybackIds(sorted), QStringLiteral("s2,s4,s0,s3,s1"));
    // Without hooks nothing is cached and a dislike is not sent anywhere.
    EXPECT_TRUE(test::runTask(rules.cachedSongsByIsrcAsync({QStringLiteral("USS0")})).empty());
}

// One song under each listening filter: whether it may join a queue, and
// whether it may go on playing as the current song (which "only new" spares).
struct AppPlaybackFilterCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    // Sets the switches and changes the song in place, after the rules were built and before they
    // are asked.
    std::function<void(AppPlaybackSwitches &, apple::Song &)> arrange;
    bool joins;
    bool playsOn;
};

class CurrentPlayAppPlaybackFilters : public ::testing::TestWithParam<AppPlaybackFilterCase> {};

TEST_P(CurrentPlayAppPlaybackFilters, DecideWhatPlays) {
    const AppPlaybackFilterCase &c = GetParam();
    AppPlaybackSwitches switches;
    // Built before the case changes anything, so the rules have to read the filters when they are
    // asked and not when they are made.
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches));
    auto song = playbackArtistSong(QStringLiteral("x1"), QStringLiteral("art-1"));
    // A neutral song by another artist that passes under every case, so the count below depends
    // only on x1.
    auto other = playbackArtistSong(QStringLiteral("x2"), QStringLiteral("art-2"));
    // The case works on the object itself, so the pointer put into the queue below shows whatever
    // it changed.
    c.arrange(switches, *song);
    const std::vector<apple::SongPtr> queue{other, song};
    // Two songs when x1 may join, and one when only x2 is left.
    EXPECT_EQ(rules.goodSongs(queue).size(), c.joins ? 2U : 1U);
    EXPECT_EQ(rules.canPlayCurrentSong(song, queue), c.playsOn);
}

// The song must already have attributes. The bytes are read as UTF-8 so that the Cyrillic names in
// the table arrive intact.
void appPlaybackName(apple::Song &song, const char *name) {
    song.attributes->name = QString::fromUtf8(name);
}

// Most filters come with a counterpart that lifts them, such as a like or a switch left off. Only
// OnlyNewKnownSong has two different answers: it may not join a queue, but it may go on playing.
INSTANTIATE_TEST_SUITE_P(
    Filters, CurrentPlayAppPlaybackFilters,
    ::testing::Values(AppPlaybackFilterCase{"NoFilter", [](AppPlaybackSwitches &, apple::Song &) {},
                                            true, true},
                      AppPlaybackFilterCase{"DislikedArtist",
                                            [](AppPlaybackSwitches &s, apple::Song &) {
                                                // Only the artist's rating is set, and the song
                                                // itself has none, so the artist alone is enough to
                                                // hold it back.
                                                s.artists.insert(QStringLiteral("art-1"), -1);
                                            },
                                            false, false},
                      AppPlaybackFilterCase{"DislikedSong",
                                            [](AppPlaybackSwitches &, apple::Song &song) {
                                                // Assigning the rated copy over the song keeps the
                                                // same object, so the pointer held by the test sees
                                                // the rating.
                                                song = *song.withRating(-1);
                                            },
                                            false, false},
                      AppPlaybackFilterCase{"ExplicitSkipped",
                                            [](AppPlaybackSwitches &s, apple::Song &song) {
                                                // The filter needs both the switch and the mark on
                                                // the song. The next case keeps the mark without the
                                                // switch, and the song plays.
                                                s.skipExplicit = true;
                                                song.attributes->contentRating =
                                                    QStringLiteral("explicit");
                                            },
                                            false, false},
                      AppPlaybackFilterCase{"ExplicitAllowed",
                                            [](AppPlaybackSwitches &, apple::Song &song) {
                                                song.attributes->contentRating =
                                                    QStringLiteral("explicit");
                                            },
                                            true, true},
                      AppPlaybackFilterCase{"CyrillicSkipped",
                                            [](AppPlaybackSwitches &s, apple::Song &song) {
                                                s.skipCyrillic = true;
                                                appPlaybackName(song, "Песня");
                                            },
                                            false, false},
                      AppPlaybackFilterCase{"CyrillicOfALikedSong",
                                            [](AppPlaybackSwitches &s, apple::Song &song) {
                                                // The switch and the name are those of the case
                                                // before. The like alone turns the answer around.
                                                s.skipCyrillic = true;
                                                appPlaybackName(song, "Песня");
                                                song = *song.withRating(1);
                                            },
                                            true, true},
                      AppPlaybackFilterCase{"CyrillicOfALikedArtist",
                                            [](AppPlaybackSwitches &s, apple::Song &song) {
                                                s.skipCyrillic = true;
                                                // A liked artist lifts the Cyrillic filter just as a
                                                // liked song does, although the song has no rating
                                                // here.
                                                s.artists.insert(QStringLiteral("art-1"), 1);
                                                appPlaybackName(song, "Песня");
                                            },
                                            true, true},
                      AppPlaybackFilterCase{
                          "LatinWhileCyrillicSkipped",
                          [](AppPlaybackSwitches &s, apple::Song &) { s.skipCyrillic = true; },
                          true, true},
                      AppPlaybackFilterCase{"OnlyNewKnownSong",
                                            [](AppPlaybackSwitches &s, apple::Song &) {
                                                // The known key is that of x1, so the song is
                                                // refused for the queue but spared as the one that
                                                // plays now.
                                                s.onlyNew = true;
                                                s.known.insert(QStringLiteral("USX1"));
                                            },
                                            false, true},
                      AppPlaybackFilterCase{"OnlyNewUnknownSong",
                                            [](AppPlaybackSwitches &s, apple::Song &) {
                                                s.onlyNew = true;
                                                // This key belongs to neither song, so a filled set
                                                // alone does not block anything.
                                                s.known.insert(QStringLiteral("USX9"));
                                            },
                                            true, true},
                      AppPlaybackFilterCase{"KnownSongWithoutOnlyNew",
                                            [](AppPlaybackSwitches &s, apple::Song &) {
                                                // The same key as above, but with the switch off the
                                                // known set has no effect.
                                                s.known.insert(QStringLiteral("USX1"));
                                            },
                                            true, true},
                      AppPlaybackFilterCase{"AnotherStorefront",
                                            [](AppPlaybackSwitches &, apple::Song &song) {
                                                song.currentStoreFront = QStringLiteral("de");
                                            },
                                            false, false}),
    [](const ::testing::TestParamInfo<AppPlaybackFilterCase> &info) { return info.param.name; });

TEST(CurrentPlayAppPlayback, TheKnownSongsAreReadAgainForEachOrdering) {
    AppPlaybackSwitches switches;
    switches.onlyNew = true;
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches));
    // These songs carry the ISRCs USs0 to USs2, while the known keys below are in capitals. The
    // match must ignore case.
    const auto songs = harnessSongs(3);
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s1,s2"));
    EXPECT_TRUE(rules.canPlaySong(songs[2], false, false));
    // The user listened to s1 and s2 meanwhile.
    switches.known.insert(QStringLiteral("USS1"));
    // The same rules object gives a new answer, because the set is read again for each ordering.
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s2"));
    // The single-song check has to notice the change too, not just the ordering of a whole queue.
    switches.known.insert(QStringLiteral("USS2"));
    EXPECT_FALSE(rules.canPlaySong(songs[2], false, false));
    // The song that plays now is spared.
    EXPECT_TRUE(rules.canPlaySong(songs[2], false, true));
}

// The rules keep what they made of the last set read; a set of as many
// other songs, or one written as the user's history gives it, is read anew.
TEST(CurrentPlayAppPlayback, AnotherKnownSetOfTheSameSizeIsReadAnew) {
    AppPlaybackSwitches switches;
    switches.onlyNew = true;
    switches.known = {QStringLiteral("USS1")};
    CurrentPlayListeningRules rules(appPlaybackFilters(&switches));
    const auto songs = harnessSongs(3);
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s2"));
    // Asking again with the set unchanged must give the same answer, also when the rules reuse
    // what they kept.
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s2"));
    // Still one key, as before. Comparing sizes alone would keep the old set and wrongly leave out
    // s1 instead of s2.
    switches.known = {QStringLiteral("USS2")};
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s1"));
    // Spaces and small letters must not matter: this key still matches the ISRC USs0 and leaves s1
    // and s2.
    switches.known = {QStringLiteral(" uss0 ")};
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s1,s2"));
}

TEST(CurrentPlayAppPlayback, OrderingRefreshesCopiesAndLeavesTheCallersSongsAlone) {
    AppPlaybackSwitches switches;
    CurrentPlayListeningFilters filters = appPlaybackFilters(&switches);
    QStringList refreshed;
    // The cache knows that the user disliked s1 elsewhere.
    filters.refreshFromCache = [&refreshed](apple::SongPtr song) -> QCoro::Task<void> {
        // Notes the order of the calls. The captured list is declared before the rules and so
        // outlives every refresh.
        refreshed << song->id.value_or(QString());
        // The rating is written into the object that the pointer leads to, so the rules see it in
        // the very song they passed in.
        if (song->id == QStringLiteral("s1")) {
            *song = *song->withRating(-1);
        }
        // This makes the lambda a coroutine, as it has nothing to await.
        co_return;
    };
    CurrentPlayListeningRules rules(std::move(filters));
    const auto songs = harnessSongs(4);
    const auto sorted = test::runTask(rules.sortSongsAudioAsync(songs, songs[2]));
    // Counted round from s2 the order is s2, s3, s0, s1. The refreshed dislike keeps s1 at the
    // end.
    EXPECT_EQ(appPlaybackIds(sorted), QStringLiteral("s2,s3,s0,s1"));
    // The start song s2 is not refreshed. The others are asked for in queue order, not in the
    // order they will play.
    EXPECT_EQ(refreshed,
              (QStringList{QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s3")}));
    // This compares pointers and not ids, so it proves that each returned song, the start song
    // included, is a different object from the caller's.
    for (const auto &song : sorted) {
        EXPECT_EQ(std::count(songs.begin(), songs.end(), song), 0) << song->id->toStdString();
    }
    EXPECT_EQ(sorted.back()->rating(), -1);
    // The dislike found by the refresh stayed in the copy, and the caller's s1 is still unrated.
    EXPECT_FALSE(songs[1]->rating().has_value());
}

} // namespace
} // namespace lirva::app::playback::harness
