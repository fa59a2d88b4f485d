/*
 * Drives song blocs through loading, replacement, closing and store signals, and compares the
 * states they produce. A bloc can start its load while it is being constructed; makeBloc then
 * attaches a listener that files later states under the bloc's address, and finish advances the
 * test scheduler until the load has ended. Store signals are checked straight after Q_EMIT with no
 * pumping, so the tests require the bloc to react synchronously. The last test swaps the real
 * provider for one that throws, to check that a failed load can be repeated.
 */
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_bloc.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::catalogue {
namespace {

// Song blocs over the real provider, its SQLite caches and the loopback
// music API.
class SongBlocTest : public SongProviderFixture {
protected:
    void TearDown() override { settle(); }

    // The load may begin, and even end, inside the constructor, before listen is called. States
    // from that time are not recorded, so a test that must count them reads
    // bloc->state().version() instead.
    std::unique_ptr<SongBloc> makeBloc(apple::SongPtr song) {
        auto bloc =
            std::make_unique<SongBloc>(SongBloc::initialStateFor(song), *access, store, song);
        // The raw address is the key because the unique_ptr itself moves out to the caller, while
        // the bloc it owns stays at the same place on the heap.
        bloc->listen(&context, [this, raw = bloc.get()](const SongState &state) {
            states[raw].push_back(state);
        });
        return bloc;
    }
    // Lets running loads and the events they add finish.
    void finish(const SongBloc &bloc) {
        // A failing ASSERT leaves this helper, not the calling test, which carries on with its own
        // checks.
        ASSERT_TRUE(test::pumpUntil(
            [this, &bloc]() {
                // Time stands still unless it is moved by hand, so work that waits on the
                // scheduler needs this step on each poll.
                scheduler.advance(1);
                return !bloc.isLoadRunning();
            },
            scheduler));
        settle();
    }
    // A song resolved in the user's storefront, as lists hold them.
    apple::SongPtr resolved(const QString &id, const QString &isrc) {
        addSong(id, isrc);
        auto songs = drive(provider->lookup().getSongsByIsrcAsync({isrc}));
        EXPECT_EQ(songs.size(), 1U);
        // The lookup above was preparation. Clearing the recorded batches leaves a test with the
        // requests of its own blocs.
        isrcBatches.clear();
        idBatches.clear();
        // EXPECT_EQ does not stop the function, so this guard keeps front() off an empty vector.
        // Callers get null in that case.
        if (songs.empty()) {
            return nullptr;
        }
        // Read in the user's own storefront, as the lists read them.
        songs.front()->currentStoreFront = QStringLiteral("us");
        songs.front()->userStoreFront = QStringLiteral("us");
        return songs.front();
    }

    // Blocs use this access by reference for later loads too, so it has to outlive them. They are
    // locals of the tests and go before the fixture does.
    std::unique_ptr<SongProviderAccess> access = std::make_unique<SongProviderAccess>(*provider);
    QObject context;
    std::map<const SongBloc *, std::vector<SongState>> states;
};

TEST_F(SongBlocTest, PlaceholderIsResolvedInPlaceOnceAndShownWithANewVersion) {
    addSong(QStringLiteral("7"), QStringLiteral("GBXYZ0100001"));
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("GBXYZ0100001"));
    auto bloc = makeBloc(song);
    EXPECT_TRUE(bloc->isLoadRunning());
    bloc->loadDataSong(); // one load per version
    finish(*bloc);
    // One batch of one key: the load begun by the constructor and the explicit call above led to a
    // single request.
    EXPECT_EQ(isrcBatches, std::vector<int>{1});
    EXPECT_EQ(song->id, QStringLiteral("7"));
    EXPECT_TRUE(song->loaded());
    // The lookup's own publication and the load each redraw the same song.
    const auto &seen = states[bloc.get()];
    ASSERT_FALSE(seen.empty());
    for (std::size_t index = 0; index < seen.size(); ++index) {
        // The initial state has version 0, so the first recorded state must be 1, the next 2, with
        // no gap or repeat.
        EXPECT_EQ(seen[index].version(), static_cast<int>(index) + 1);
        EXPECT_EQ(seen[index].data()->song, song);
    }
}

TEST_F(SongBlocTest, ResolvedSongLoadsNothingUnlessItsRatingIsBeingLoaded) {
    const apple::SongPtr song = resolved(QStringLiteral("8"), QStringLiteral("GBXYZ0100002"));
    ASSERT_TRUE(song);
    // A load redraws once it filled the song (from the memory cache this
    // happens before anyone listens); none runs for this one.
    auto quiet = makeBloc(song);
    finish(*quiet);
    // The version is read from the bloc, not from the recorded states, because a load finished
    // inside the constructor would leave nothing in the recording.
    EXPECT_EQ(quiet->state().version(), 0);
    // The song returned by withRating(100) is the one that gets a load, so the version below goes
    // from 0 to 1 while the state still shows this very object.
    const apple::SongPtr loading = song->withRating(100);
    auto reloading = makeBloc(loading);
    finish(*reloading);
    EXPECT_EQ(reloading->state().version(), 1);
    EXPECT_EQ(reloading->state().data()->song, loading);
}

TEST_F(SongBlocTest, WithoutASongNothingLoadsUntilOneIsSet) {
    addSong(QStringLiteral("9"), QStringLiteral("GBXYZ0100003"));
    auto bloc = makeBloc(nullptr);
    // With a null song this call must be harmless: no load, no request and no state.
    bloc->loadDataSong();
    EXPECT_FALSE(bloc->isLoadRunning());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(states[bloc.get()].empty());
    // Setting a song raises the version from 0 to 1, and as a version gets one load, the next
    // loadDataSong is allowed to run.
    bloc->setSong(apple::Song::placeholder(QStringLiteral("GBXYZ0100003")));
    EXPECT_EQ(bloc->songVersion(), 1);
    bloc->loadDataSong();
    finish(*bloc);
    EXPECT_EQ(bloc->song()->id, QStringLiteral("9"));
}

TEST_F(SongBlocTest, ReplacingTheSongDropsTheRunningLoad) {
    addSong(QStringLiteral("10"), QStringLiteral("GBXYZ0100004"));
    addSong(QStringLiteral("11"), QStringLiteral("GBXYZ0100005"));
    const apple::SongPtr first = apple::Song::placeholder(QStringLiteral("GBXYZ0100004"));
    const apple::SongPtr second = apple::Song::placeholder(QStringLiteral("GBXYZ0100005"));
    auto bloc = makeBloc(first);
    bloc->setSong(first); // the same object changes nothing
    EXPECT_EQ(bloc->songVersion(), 0);
    // The load of the first song is still under way here. A different object counts as a new song
    // even before anything is resolved.
    bloc->setSong(second);
    bloc->loadDataSong();
    finish(*bloc);
    EXPECT_EQ(second->id, QStringLiteral("11"));
    // The first song's load was dropped: no state ever showed it again, and
    // the last one shows the second song.
    const auto &seen = states[bloc.get()];
    ASSERT_FALSE(seen.empty());
    for (const SongState &state : seen) {
        EXPECT_EQ(state.data()->song, second);
    }
}

TEST_F(SongBlocTest, AfterCloseACompletingLoadAddsNothing) {
    addSong(QStringLiteral("12"), QStringLiteral("GBXYZ0100006"));
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("GBXYZ0100006"));
    auto bloc = makeBloc(song);
    // Closing comes before the load has been pumped to its end, so finish lets the load complete
    // against a closed bloc.
    test::runTask(bloc->closeAsync());
    finish(*bloc);
    EXPECT_TRUE(states[bloc.get()].empty());
    // Nor does the store reach it.
    Q_EMIT store.play(QStringLiteral("12"));
    EXPECT_TRUE(states[bloc.get()].empty());
}

TEST_F(SongBlocTest, PlayPublicationRedrawsEveryOpenBloc) {
    auto one = makeBloc(resolved(QStringLiteral("13"), QStringLiteral("GBXYZ0100007")));
    auto two = makeBloc(resolved(QStringLiteral("14"), QStringLiteral("GBXYZ0100008")));
    // No bloc shows id 999, yet both redraw once: a play is not filtered by song.
    Q_EMIT store.play(QStringLiteral("999"));
    ASSERT_EQ(states[one.get()].size(), 1U);
    ASSERT_EQ(states[two.get()].size(), 1U);
    EXPECT_EQ(states[one.get()][0].version(), 1);
    EXPECT_EQ(states[one.get()][0].data()->song, one->song());
}

TEST_F(SongBlocTest, RatingUpdatesApplyOnlyToTheirSongOrArtist) {
    const apple::SongPtr song = resolved(QStringLiteral("15"), QStringLiteral("GBXYZ0100009"));
    auto bloc = makeBloc(song);
    // The cases run in order against one bloc, so statesAfter and ratingAfter are running totals.
    // "byId" gives one state and rating 1, "byIsrcKey" a second state and -1, and "otherArtist"
    // leaves both as they were. "ownArtist" adds the third state but keeps the song's own rating
    // at -1. The padded id and the padded lower-case ISRC show that keys are normalised before
    // they are compared.
    struct RatingCase {
        const char *name;
        UpdateRatingSong update;
        bool artist;
        std::size_t statesAfter;
        qint64 ratingAfter;
    } cases[] = {
        {"otherSong", {QStringLiteral("16"), 1, QStringLiteral("USOTHER00001")}, false, 0, 0},
        {"byId", {QStringLiteral(" 15 "), 1, std::nullopt}, false, 1, 1},
        {"byIsrcKey", {std::nullopt, -1, QStringLiteral(" gbxyz0100009")}, false, 2, -1},
        {"otherArtist",
         {std::nullopt, 1, std::nullopt, std::nullopt, QStringLiteral("art-2")},
         true,
         2,
         -1},
        {"ownArtist",
         {std::nullopt, 1, std::nullopt, std::nullopt, QStringLiteral("art-1")},
         true,
         3,
         -1},
    };
    for (const RatingCase &c : cases) {
        if (c.artist) {
            Q_EMIT store.artistRating(c.update);
        } else {
            Q_EMIT store.songRating(c.update);
        }
        EXPECT_EQ(states[bloc.get()].size(), c.statesAfter) << c.name;
        EXPECT_EQ(bloc->song()->rating().value_or(0), c.ratingAfter) << c.name;
        // Before the first accepted update there is no recorded state, so the original song is
        // expected. Afterwards the last state must hold the same object as the bloc.
        EXPECT_EQ(states[bloc.get()].empty() ? song : states[bloc.get()].back().data()->song,
                  bloc->song())
            << c.name;
    }
    // The song the bloc was given, someone's published song, never changed.
    EXPECT_EQ(song->rating().value_or(0), 0);
}

TEST_F(SongBlocTest, NotAvailableMarksOnlyTheShownSongOfThatKey) {
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("USGONE0000001"));
    auto bloc = makeBloc(song);
    finish(*bloc); // nothing answers this key
    states[bloc.get()].clear();
    // Put back by hand, so that the later unavailable mark can come from the signal and not from
    // the load that has just failed to find the key.
    song->loadedIsrc = apple::LoadedState::unload;
    Q_EMIT store.notAvailable(QStringLiteral("USGONE0000002"));
    EXPECT_TRUE(states[bloc.get()].empty());
    Q_EMIT store.notAvailable(QStringLiteral(" usgone0000001 "));
    ASSERT_EQ(states[bloc.get()].size(), 1U);
    EXPECT_EQ(song->loadedIsrc, apple::LoadedState::unavailable);
    // The same key while the state still shows another song object.
    const apple::SongPtr other = apple::Song::placeholder(QStringLiteral("USGONE0000001"));
    // setSong changes the bloc's song but adds no state, so the shown object is still the first
    // one. A signal for the shared key must then leave both the state count and the new object
    // alone.
    bloc->setSong(other);
    Q_EMIT store.notAvailable(QStringLiteral("USGONE0000001"));
    EXPECT_EQ(states[bloc.get()].size(), 1U);
    EXPECT_EQ(other->loadedIsrc, apple::LoadedState::unload);
}

TEST_F(SongBlocTest, LookupElsewhereFillsAPlaceholderOfTheSameRecording) {
    addSong(QStringLiteral("17"), QStringLiteral("GBXYZ0100010"));
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("GBXYZ0100010"));
    // A state that shows the placeholder, without loading it itself.
    auto bloc =
        std::make_unique<SongBloc>(SongBloc::initialStateFor(song), *access, store, nullptr);
    bloc->listen(&context, [this, raw = bloc.get()](const SongState &state) {
        states[raw].push_back(state);
    });
    bloc->setSong(song);
    // Another screen resolves the same ISRC; the store publishes the result.
    drive(provider->lookup().getSongsByIsrcAsync({QStringLiteral("GBXYZ0100010")}));
    // The placeholder is filled in place: the id appears on the object held by this test, and the
    // redraw shows that object, not the one returned by the lookup.
    ASSERT_FALSE(states[bloc.get()].empty());
    EXPECT_EQ(song->id, QStringLiteral("17"));
    EXPECT_EQ(states[bloc.get()].back().data()->song, song);
}

} // namespace
} // namespace lirva::app::catalogue

namespace lirva::app::catalogue {
namespace {

// A provider whose lookups fail, counting them.
class SongBlocFailingAccess final : public SongAccess {
public:
    // The unreachable co_return makes this a coroutine, so the exception is kept in the task and
    // surfaces where the bloc awaits it, not at the call itself.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr) override {
        ++refreshes;
        throw std::runtime_error("catalogue down");
        co_return apple::SongPtr();
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &, const QHash<QString, IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
    int refreshes = 0;
};

TEST(SongBlocFailureTest, AFailedLoadKeepsTheStateAndMayBeTriedAgain) {
    SongBlocFailingAccess access;
    SongStore store;
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("USFAIL0000001"));
    // Declared after access and store, which it uses by reference, so it is destroyed before them.
    SongBloc bloc(SongBloc::initialStateFor(song), access, store, song);
    // The failing task never suspends, so the whole load has run by the time the constructor
    // returns and no pumping is needed.
    EXPECT_EQ(access.refreshes, 1);
    EXPECT_FALSE(bloc.isLoadRunning());
    EXPECT_EQ(bloc.state().version(), 0);
    EXPECT_EQ(bloc.state().data()->song, song);
    // The song version has not changed, yet a second refresh is made: a failed load does not use
    // up the one load allowed for a version.
    bloc.loadDataSong();
    EXPECT_EQ(access.refreshes, 2);
}

} // namespace
} // namespace lirva::app::catalogue
