// The rated songs, rated artists and favourite playlists lists over
// scripted sources on the virtual clock.
#include "app/catalogue/liked_playlist_bloc.h"
#include "app/catalogue/rating_artist_bloc.h"
#include "app/catalogue/rating_song_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/services/network/https/https_exception.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

namespace lirva::app::catalogue {
namespace {

// The song is marked as loaded, like one the music service has answered for, so a test can tell it
// from a placeholder, which stays unloaded. Without a rating argument the song has no rating at
// all, and a rating later seen on it in a list must have come from somewhere else.
apple::SongPtr ratingListsSong(const QString &id, const QString &isrc, const QString &name,
                               std::optional<qint64> rating = std::nullopt) {
    auto song = std::make_shared<apple::Song>();
    song->id = id;
    song->type = QStringLiteral("songs");
    song->attributes.emplace();
    song->attributes->isrc = isrc;
    song->attributes->name = name;
    song->attributes->artistName = QStringLiteral("Low Harbor");
    song->attributes->rating = rating;
    song->loadedIsrc = apple::LoadedState::loaded;
    return song;
}

// Reads the ids in list order. A state without data and a state without songs both give an empty
// result, so a caller that cares about the difference has to check the error or the songs itself.
// A song without an id shows as a dash and keeps its position.
QStringList ratingListsIds(const RatingSongBloc &bloc) {
    QStringList ids;
    const auto &data = bloc.state().data();
    if (data && data->songs) {
        for (const apple::SongPtr &song : *data->songs) {
            ids.push_back(song->id.value_or(QStringLiteral("-")));
        }
    }
    return ids;
}

// A backend that lists rated ISRCs and a catalogue that answers after
// `lookupMs` on the virtual clock.
class RatingSongBlocTest : public ::testing::Test {
protected:
    // The sources capture the fixture and read its fields when they run, not when they are made. A
    // test can therefore change the lists, the queue, the delay or the failure flag after
    // construction, as long as it does so before it adds the load event.
    RatingSongBlocTest() {
        catalogue.insert(QStringLiteral("QZA000000001"),
                         ratingListsSong(QStringLiteral("1"), QStringLiteral("QZA000000001"),
                                         QStringLiteral("Morning"), 1));
        catalogue.insert(QStringLiteral("QZA000000002"),
                         ratingListsSong(QStringLiteral("2"), QStringLiteral("QZA000000002"),
                                         QStringLiteral("Drift"), 1));
        catalogue.insert(QStringLiteral("QZA000000003"),
                         ratingListsSong(QStringLiteral("3"), QStringLiteral("QZA000000003"),
                                         QStringLiteral("Last Light"), -1));
        RatingSongSources sources;
        sources.ratedIsrcs = [this](bool liked) -> QCoro::Task<std::optional<QStringList>> {
            ++listReads;
            co_await scheduler.sleepAsync(10);
            // The failure comes after a sleep, so the load is already waiting on the clock when
            // the exception reaches it.
            if (failList) {
                throw services::network::UnexpectedResponseException();
            }
            // An absent list passes through as no value, which is a different answer from an empty
            // list; the load cases cover both.
            co_return liked ? liked_ : disliked_;
        };
        sources.queuedRatings = [this]() -> QCoro::Task<std::vector<std::pair<QString, int>>> {
            co_await scheduler.sleepAsync(1);
            co_return queued;
        };
        // Answers in the order asked and silently skips an unknown ISRC, so the result can be
        // shorter than the request. The caller can't pair songs with ISRCs by position.
        sources.songsByIsrc =
            [this](QStringList isrcs) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_await scheduler.sleepAsync(lookupMs);
            std::vector<apple::SongPtr> found;
            for (const QString &isrc : isrcs) {
                if (const auto it = catalogue.constFind(isrc); it != catalogue.constEnd()) {
                    found.push_back(*it);
                }
            }
            co_return found;
        };
        // Walks the hash rather than the ids asked for, so the songs come back in no fixed order.
        // A test that checks order can't lean on this source.
        sources.songsById = [this](QStringList ids) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_await scheduler.sleepAsync(10);
            std::vector<apple::SongPtr> found;
            for (const apple::SongPtr &song : catalogue) {
                if (ids.contains(song->id.value_or(QString()))) {
                    found.push_back(song);
                }
            }
            co_return found;
        };
        // Counts the call and changes no song. The co_return is what makes the lambda a coroutine;
        // without it the body would end without returning a task.
        sources.fillFromCache = [this](std::vector<apple::SongPtr>) -> QCoro::Task<void> {
            ++cacheFills;
            co_return;
        };
        sources.libraryIds = []() { return std::optional<QSet<QString>>(QSet<QString>{}); };
        sources.storeFront = []() { return QStringLiteral("us"); };
        // The provider gets the same clock the scripted sources sleep on, so its waits and their
        // delays are measured against each other without real time passing.
        sources.scheduler = &scheduler;
        provider = std::make_unique<RatingSongProvider>(std::move(sources));
        love = std::make_unique<RatingSongBloc>(1, *provider, &store);
        disliked = std::make_unique<RatingSongBloc>(-1, *provider, &store);
    }

    // Moves the clock in 10 ms steps and runs Qt's event loop after each one, so work that one
    // step sets off can start its own sleep before the next. The time is rounded up to a whole
    // step: 2990 gives 299 steps. The default of 5000 ms outlasts the three second wait for a
    // lookup.
    void settle(qint64 ms = 5000) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // Announces a rating through the store that both blocs were given, so one call reaches the
    // liked and the disliked list alike. The scripted backend lists stay as they were.
    void rate(const QString &id, const QString &isrc, int rating) {
        UpdateRatingSong update;
        update.songId = id;
        update.isrc = isrc;
        update.rating = rating;
        emit store.songRating(update);
    }

    // Members are destroyed in reverse order: the blocs first, then the provider they were built
    // on, and the store and the clock last. Keep the clock and the store above the things that use
    // them.
    utils::VirtualScheduler scheduler;
    SongStore store;
    QHash<QString, apple::SongPtr> catalogue;
    // Deliberately not in ISRC order: a list that shows 2 before 1 has kept the backend's order,
    // while a sorted one would show 1 first.
    std::optional<QStringList> liked_ =
        QStringList{QStringLiteral("QZA000000002"), QStringLiteral("QZA000000001")};
    std::optional<QStringList> disliked_ = QStringList{QStringLiteral("QZA000000003")};
    // Ratings given here that the backend has not taken yet.
    std::vector<std::pair<QString, int>> queued;
    qint64 lookupMs = 20;
    bool failList = false;
    int listReads = 0;
    int cacheFills = 0;
    std::unique_ptr<RatingSongProvider> provider;
    std::unique_ptr<RatingSongBloc> love;
    std::unique_ptr<RatingSongBloc> disliked;
};

// One load of the liked list: what the backend answers, whether it throws instead, and the ids and
// error the list must end with.
struct RatingLoadCase {
    const char *name;
    std::optional<QStringList> liked;
    bool fail;
    QStringList ids;
    bool error;
};

class RatingSongLoadTest
    : public RatingSongBlocTest
    , public ::testing::WithParamInterface<RatingLoadCase> {};

TEST_P(RatingSongLoadTest, ALoadEndsAsTheTableSays) {
    const RatingLoadCase &c = GetParam();
    liked_ = c.liked;
    failList = c.fail;
    love->emplace<LoadRatingSongEvent>(1);
    // Checked before the clock moves: loading has to show as soon as the event is added, not once
    // the first source answers.
    EXPECT_TRUE(love->state().isLoading());
    settle();
    EXPECT_FALSE(love->state().isLoading());
    EXPECT_EQ(static_cast<bool>(love->state().error()), c.error);
    EXPECT_EQ(ratingListsIds(*love), c.ids);
    // The id helper gives an empty result for a missing list too, so this check is what proves
    // that an empty or absent backend answer ends as a real, empty list.
    if (!c.error) {
        ASSERT_TRUE(love->state().data()->songs.has_value());
    }
}

// In unresolvedLeftOut the catalogue doesn't know QZA000000009, so the lookup returns one song for
// two ISRCs and the list is just 1. The case name becomes part of the test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatingSongLoadTest,
    ::testing::Values(
        RatingLoadCase{"loaded",
                       QStringList{QStringLiteral("QZA000000002"), QStringLiteral("QZA000000001")},
                       false, QStringList{QStringLiteral("2"), QStringLiteral("1")}, false},
        RatingLoadCase{"unresolvedLeftOut",
                       QStringList{QStringLiteral("QZA000000009"), QStringLiteral("QZA000000001")},
                       false, QStringList{QStringLiteral("1")}, false},
        RatingLoadCase{"emptyList", QStringList{}, false, QStringList{}, false},
        RatingLoadCase{"noList", std::nullopt, false, QStringList{}, false},
        RatingLoadCase{"failed", QStringList{}, true, QStringList{}, true}),
    [](const ::testing::TestParamInfo<RatingLoadCase> &info) { return info.param.name; });

TEST_F(RatingSongBlocTest, ALookupSlowerThanThreeSecondsListsPlaceholdersInBackendOrder) {
    lookupMs = 3500;
    love->emplace<LoadRatingSongEvent>(1);
    // Stops just short of three seconds, where loading must still show; the next 100 ms carry the
    // clock to 3090, past the end of the wait.
    settle(2990);
    EXPECT_TRUE(love->state().isLoading());
    settle(100);
    ASSERT_FALSE(love->state().isLoading());
    // This refers into the bloc's state, so it is used only until the clock moves again.
    const auto &songs = *love->state().data()->songs;
    ASSERT_EQ(songs.size(), 2U);
    EXPECT_EQ(songs[0]->attributes->isrc, QStringLiteral("QZA000000002"));
    EXPECT_EQ(songs[1]->attributes->isrc, QStringLiteral("QZA000000001"));
    for (const apple::SongPtr &song : songs) {
        // The catalogue's own songs carry rating 1 and are marked loaded. Rating 100 and the
        // unloaded mark therefore prove that these entries are placeholders and not a late answer
        // from the lookup.
        EXPECT_EQ(song->rating(), std::optional<qint64>(100));
        EXPECT_EQ(song->loadedIsrc, apple::LoadedState::unload);
        EXPECT_EQ(song->userStoreFront, QStringLiteral("us"));
    }
    // The lookup runs on past the wait and ends before the test's clock and
    // blocs go: a lookup still asleep then is never resumed, and its frames leak.
    settle(500);
    // The clock is now at 3590, past the end of the 3500 ms lookup that began after the 10 ms list
    // read. Its late end must not put the list back into loading.
    EXPECT_FALSE(love->state().isLoading());
}

TEST_F(RatingSongBlocTest, TheLikedListIsCompletedFromTheCacheAndTheDislikedOneIsNot) {
    love->emplace<LoadRatingSongEvent>(1);
    disliked->emplace<LoadRatingSongEvent>(-1);
    settle();
    // Two loads but one fill; the two flags below show that it was the liked list that was filled.
    EXPECT_EQ(cacheFills, 1);
    EXPECT_TRUE(love->state().data()->songLoaded);
    EXPECT_FALSE(disliked->state().data()->songLoaded);
}

TEST_F(RatingSongBlocTest, RatingChangesReachBothOpenLists) {
    love->emplace<LoadRatingSongEvent>(1);
    disliked->emplace<LoadRatingSongEvent>(-1);
    settle();
    // Liked elsewhere: to the top of the liked list.
    catalogue.insert(QStringLiteral("QZA000000004"),
                     ratingListsSong(QStringLiteral("4"), QStringLiteral("QZA000000004"),
                                     QStringLiteral("Harbor")));
    // Song 4 entered the catalogue after both lists had loaded, and without a rating. The rating 1
    // expected on it below must therefore come from this change, not from the lookup.
    rate(QStringLiteral("4"), QStringLiteral("QZA000000004"), 1);
    settle(100);
    EXPECT_EQ(ratingListsIds(*love),
              (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(love->state().data()->songs->front()->rating(), std::optional<qint64>(1));
    EXPECT_EQ(ratingListsIds(*disliked), QStringList{QStringLiteral("3")});
    // Unliked: stays with rating 0 until the next load.
    rate(QStringLiteral("2"), QStringLiteral("QZA000000002"), 0);
    settle(100);
    EXPECT_EQ(ratingListsIds(*love),
              (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ((*love->state().data()->songs)[1]->rating(), std::optional<qint64>(0));
    // Disliked: to the top of the disliked list, the liked one only updates.
    rate(QStringLiteral("1"), QStringLiteral("QZA000000001"), -1);
    settle(100);
    EXPECT_EQ(ratingListsIds(*disliked), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // Song 1 is still third in the liked list, after 4 and 2, and now carries the dislike.
    EXPECT_EQ((*love->state().data()->songs)[2]->rating(), std::optional<qint64>(-1));
    // The same recording under another id is not listed twice.
    rate(QStringLiteral("99"), QStringLiteral(" qza000000003 "), -1);
    // The update differs from the listed song 3 in its id, its letter case and the spaces around
    // its ISRC, yet the list must stay at two entries.
    settle(100);
    EXPECT_EQ(ratingListsIds(*disliked), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
}

// A rating given while no list was open waits in the queue for a minute or
// more: a list that opens meanwhile counts it as given.
struct QueuedRatingCase {
    const char *name;
    int rating;
    // ISRC and rating, oldest first.
    std::vector<std::pair<QString, int>> queued;
    QStringList ids;
};

class RatingSongQueuedTest
    : public RatingSongBlocTest
    , public ::testing::WithParamInterface<QueuedRatingCase> {};

TEST_P(RatingSongQueuedTest, AnOpeningListCountsTheQueuedRatings) {
    catalogue.insert(QStringLiteral("QZA000000004"),
                     ratingListsSong(QStringLiteral("4"), QStringLiteral("QZA000000004"),
                                     QStringLiteral("Tide Glass")));
    queued = GetParam().queued;
    // The event must carry the rating of the list it is sent to, so both are taken from the same
    // field.
    RatingSongBloc &bloc = GetParam().rating == 1 ? *love : *disliked;
    bloc.add(std::make_shared<LoadRatingSongEvent>(GetParam().rating));
    settle();
    EXPECT_EQ(ratingListsIds(bloc), GetParam().ids);
}

// The backend likes 2 and 1. With 3 and then 4 queued as likes, each goes to the front in turn,
// which gives 4, 3, 2, 1. A like already listed doesn't move. An unlike removes its song here,
// whereas a list that is already open keeps it with rating 0 until the next load.
INSTANTIATE_TEST_SUITE_P(
    Queue, RatingSongQueuedTest,
    ::testing::Values(
        QueuedRatingCase{"nothing_queued", 1, {}, {"2", "1"}},
        QueuedRatingCase{"a_queued_like_comes_first", 1, {{"QZA000000004", 1}}, {"4", "2", "1"}},
        QueuedRatingCase{"the_like_queued_last_on_top",
                         1,
                         {{"QZA000000003", 1}, {"QZA000000004", 1}},
                         {"4", "3", "2", "1"}},
        QueuedRatingCase{"a_listed_like_stays_where_it_is", 1, {{"QZA000000001", 1}}, {"2", "1"}},
        QueuedRatingCase{"a_queued_unlike_leaves_the_list", 1, {{"QZA000000002", 0}}, {"1"}},
        QueuedRatingCase{
            "a_like_of_a_disliked_song_leaves_that_list", -1, {{"QZA000000003", 1}}, {}},
        QueuedRatingCase{
            "a_queued_dislike_joins_the_disliked", -1, {{"QZA000000004", -1}}, {"4", "3"}}),
    [](const ::testing::TestParamInfo<QueuedRatingCase> &info) { return info.param.name; });

// Uses the disliked list because its loaded flag is still false after a load; the liked list's
// flag is already true by then and would prove nothing.
TEST_F(RatingSongBlocTest, ASongStartingToPlayMarksTheListOnlyWhenListed) {
    disliked->emplace<LoadRatingSongEvent>(-1);
    settle();
    // Song 1 is only in the liked list, so an unchanged version shows that its start left this
    // list's state alone.
    const int version = disliked->state().version();
    emit store.play(QStringLiteral("1"));
    settle(50);
    EXPECT_EQ(disliked->state().version(), version);
    emit store.play(QStringLiteral("3"));
    settle(50);
    EXPECT_TRUE(disliked->state().data()->songLoaded);
}

TEST_F(RatingSongBlocTest, CopiesShareNoSongWithTheList) {
    love->emplace<LoadRatingSongEvent>(1);
    settle();
    const std::vector<apple::SongPtr> copies = love->state().data()->getCopySongs();
    ASSERT_EQ(copies.size(), 2U);
    // Compares the pointers, not the contents: the copy has the same id as the first listed song
    // but is a separate object.
    EXPECT_NE(copies[0].get(), love->state().data()->songs->front().get());
    EXPECT_EQ(copies[0]->id, QStringLiteral("2"));
    EXPECT_EQ(love->state().data()->indexOfIsrcKey(QStringLiteral("QZA000000001")), 1);
}

// The artist provider's ratings and summaries, scripted.
class RatingArtistBlocTest : public ::testing::Test {
protected:
    RatingArtistBlocTest() {
        RatingArtistSources sources;
        sources.sync = [this]() -> QCoro::Task<void> {
            ++syncs;
            co_await scheduler.sleepAsync(30);
        };
        // The liked ids repeat a1 so that the test can see duplicates dropped before the request.
        // Any rating other than 1 gives a3, so an unsupported rating would still find an artist to
        // ask for if the bloc let it through.
        sources.ratedIds = [](int rating) {
            return rating == 1 ? QStringList{QStringLiteral("a1"), QStringLiteral("a2"),
                                             QStringLiteral("a1")}
                               : QStringList{QStringLiteral("a3")};
        };
        // Records the request before sleeping, and returns one artist for each id it is given, so
        // a duplicate id would show up as a duplicate artist.
        sources.summaries = [this](QStringList ids) -> QCoro::Task<std::vector<apple::Artist>> {
            asked.push_back(ids);
            co_await scheduler.sleepAsync(10);
            std::vector<apple::Artist> artists;
            for (const QString &id : ids) {
                apple::Artist artist;
                artist.id = id;
                artists.push_back(artist);
            }
            co_return artists;
        };
        sources.nowMs = [this]() { return scheduler.monotonicMs(); };
        provider = std::make_unique<RatingArtistProvider>(std::move(sources));
        bloc = std::make_unique<RatingArtistBloc>(*provider);
    }

    // Covers 200 ms, well over the 30 ms sync and the 10 ms summary request of a load.
    void settle() {
        for (int step = 0; step < 20; ++step) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    utils::VirtualScheduler scheduler;
    int syncs = 0;
    std::vector<QStringList> asked;
    std::unique_ptr<RatingArtistProvider> provider;
    std::unique_ptr<RatingArtistBloc> bloc;
};

TEST_F(RatingArtistBlocTest, EachPageReplacesOnlyItsOwnListAndAReloadShowsNoLoading) {
    bloc->emplace<LoadRatingArtistEvent>(1);
    EXPECT_TRUE(bloc->state().isLoading());
    settle();
    bloc->emplace<LoadRatingArtistEvent>(-1);
    // Checked before the clock moves: the liked page's data is already there, so the second load
    // must keep showing it instead of a loading state.
    EXPECT_FALSE(bloc->state().isLoading());
    settle();
    const RatingArtistViewModel &model = *bloc->state().data();
    // Read after the disliked page has loaded, so this also proves that the second load left the
    // liked artists in place.
    ASSERT_EQ(model.likedArtists.size(), 2U);
    ASSERT_EQ(model.dislikedArtists.size(), 1U);
    EXPECT_EQ(asked.front(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_EQ(syncs, 2);
}

TEST_F(RatingArtistBlocTest, AnotherRatingMakesNoRequestAndEndsLoading) {
    bloc->emplace<LoadRatingArtistEvent>(5);
    settle();
    EXPECT_FALSE(bloc->state().isLoading());
    EXPECT_EQ(syncs, 0);
    EXPECT_TRUE(asked.empty());
}

struct FavoriteCase {
    const char *name;
    const char *json;
    QString playlistId;
    QString storeFront;
    // No value stands for a name that is missing as well as for one that is null.
    std::optional<QString> title;
};

class FavoriteEntryTest : public ::testing::TestWithParam<FavoriteCase> {};

TEST_P(FavoriteEntryTest, AnEntryReadsItsKeys) {
    const FavoriteCase &c = GetParam();
    const FavoritePlaylistEntry entry = FavoritePlaylistEntry::fromJson(utils::Json::parse(c.json));
    EXPECT_EQ(entry.playlistId, c.playlistId);
    EXPECT_EQ(entry.storeFront, c.storeFront);
    EXPECT_EQ(entry.name, c.title);
}

// Missing text keys read as empty strings, while a missing or null name reads as no value. A
// numeric playlist id becomes its text, so 42 gives "42".
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteEntryTest,
    ::testing::Values(
        FavoriteCase{"full", R"({"playlistId":"pl.1","storeFront":"us","name":"A"})",
                     QStringLiteral("pl.1"), QStringLiteral("us"), QStringLiteral("A")},
        FavoriteCase{"missing", R"({"name":null})", QString(), QString(), std::nullopt},
        FavoriteCase{"number", R"({"playlistId":42,"storeFront":"de"})", QStringLiteral("42"),
                     QStringLiteral("de"), std::nullopt}),
    [](const ::testing::TestParamInfo<FavoriteCase> &info) { return info.param.name; });

TEST(LikedPlaylistBlocTest, LoadsWithinOneSecondMakeOneRequest) {
    utils::VirtualScheduler scheduler;
    int requests = 0;
    LikedPlaylistProvider provider([&requests]() -> QCoro::Task<std::vector<utils::Json>> {
        ++requests;
        // The second item is a bare number, not an object, and must be left out: two items arrive
        // and one entry is expected.
        co_return std::vector<utils::Json>{utils::Json{{"playlistId", "pl.1"}}, utils::Json(3)};
    });
    LikedPlaylistBloc bloc(provider, scheduler);
    bloc.emplace<LoadLikedPlaylistEvent>();
    scheduler.advance(999);
    // Comes 999 ms after the first load, still inside its second, and must make no request of its
    // own.
    bloc.emplace<LoadLikedPlaylistEvent>();
    scheduler.advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
    ASSERT_TRUE(bloc.state().data().has_value());
    EXPECT_EQ(bloc.state().data()->entries.size(), 1U);
    scheduler.advance(1);
    // The clock stands at 1001, so this load is more than a second after the first but only 2 ms
    // after the second. It must make a request, which shows that a skipped load doesn't extend the
    // wait.
    bloc.emplace<LoadLikedPlaylistEvent>();
    scheduler.advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 2);
}

} // namespace
} // namespace lirva::app::catalogue
