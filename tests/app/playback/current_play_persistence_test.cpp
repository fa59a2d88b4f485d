/*
 * Checks that a play queue survives in a real SQLite file, with time moved by hand. A test plays a
 * queue through the harness, runs the harness's clock so that the debounced save fires, waits for
 * the writes and reads the rows back through the store. Restore tests then reopen store and bloc
 * on the same folder and call loadFromCache(), whose result reaches the bloc as an event that
 * still has to be run. The database has a separate clock, the fixture's scheduler, which is moved
 * to test expiry.
 */
#include "cache/feature_databases.h"
#include "cache/sqlite_connection.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lirva::app::playback::harness {
namespace {

using Json = nlohmann::ordered_json;
using lirva::test::runTask;

// A primary bloc over a real "currentPlay" database in a temporary folder;
// `restart` drops bloc and database and opens both again on the same file.
class CurrentPlayPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    // Teardown runs from user to used: the harness holds a raw pointer to the store, and the store
    // was built on the scheduler, so the scheduler is replaced only once both are gone. On the
    // first call the resets do nothing.
    void open() {
        harness.reset();
        store.reset();
        scheduler = std::make_unique<utils::VirtualScheduler>();
        store = std::make_unique<cache::CurrentPlayDriftManager>(folder.path(), *scheduler, pool);
        harness = std::make_unique<CurrentPlayBlocHarness>(true, std::nullopt, store.get());
        // The harness brings its own clock; the database keeps the fixture's.
    }

    // Waits for writes already started, without moving any clock. A change still inside its
    // debounce is not covered by that wait, so a test that wants it saved calls settle() or
    // flushPendingSaveAsync() first.
    void restart() {
        runTask(bloc().cacheWritesSettledAsync());
        runTask(store->close());
        open();
    }

    CurrentPlayBloc &bloc() { return *harness->bloc; }

    // Lets the debounce run and the writes it started land.
    void settle(qint64 ms) {
        // The clock has to run first: until the debounce fires there is no write to wait for.
        harness->run(ms);
        runTask(bloc().cacheWritesSettledAsync());
    }

    // Reads through the store and not from the bloc, so a test sees what was really saved. The
    // result is empty when the key has no entry.
    std::optional<Json> item(const char *key) {
        return runTask(store->getItemAsync(QString::fromLatin1(key)));
    }
    std::optional<Json> list(const char *key) {
        return runTask(store->getListItemAsync(QString::fromLatin1(key)));
    }

    // The same queue with another current song, as skips leave it: without a
    // host, a device switch moves the published queue one song per next.
    void setCurrent(int current) {
        // Reads the state afresh on each call, because the loop below changes it. A model without
        // a current index counts as 0.
        const auto now = [this]() {
            return bloc().state().data()->currentPlayModel->current().value_or(0);
        };
        if (current == now()) {
            // The same queue played again from its current song.
            auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
            event->currentPlayModel = *bloc().state().data()->currentPlayModel;
            bloc().add(std::move(event));
            harness->run(0);
            return;
        }
        // Each forward event is run before the next is added, so that now() sees its result: from
        // 0 to 4 takes four events. The clock does not advance meanwhile. The loop only goes
        // forward; a target below the current index leaves the queue where it is.
        harness->manager.beginDeviceSwitch();
        while (now() < current) {
            bloc().add(std::make_shared<ForwardCurrentPlayEvent>());
            harness->run(0);
        }
        harness->manager.endDeviceSwitch();
    }

    // Members are destroyed in reverse order: harness, store, scheduler, pool and at last the
    // folder. The database is therefore gone before its directory is removed, and nothing outlives
    // what it was built on.
    QTemporaryDir folder;
    cache::SharedIsolatePool pool;
    std::unique_ptr<utils::VirtualScheduler> scheduler;
    std::unique_ptr<cache::CurrentPlayDriftManager> store;
    std::unique_ptr<CurrentPlayBlocHarness> harness;
};

// Each change restarts the debounce. Counted from the play, the changes come at 300, 600 and 900
// ms, so the write is due at 1,900 ms. The check at 1,899 ms finds no row, although more than a
// second has passed since the first change.
TEST_F(CurrentPlayPersistenceTest, ChangesWithinOneSecondAreWrittenOnceWithTheLastCurrent) {
    harness->play(harnessSongs(5));
    for (int current = 1; current <= 3; ++current) {
        harness->run(300);
        setCurrent(current);
    }
    harness->run(999); // 999 ms after the last change
    EXPECT_TRUE(bloc().hasPendingSave());
    EXPECT_FALSE(item("currentState").has_value());
    settle(1);
    EXPECT_FALSE(bloc().hasPendingSave());
    const auto state = item("currentState");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ((*state)["current"], 3);
    EXPECT_EQ((*state)["name"], "Queue");
    // The head row carries the name and the index; the songs have a key of their own.
    EXPECT_FALSE(state->contains("songs"));
    const auto songs = list("currentSongs");
    ASSERT_TRUE(songs.has_value());
    EXPECT_EQ(songs->size(), 5U);
    // No resources: the key is absent.
    EXPECT_FALSE(list("currentResources").has_value());
}

// The queue's keys are written in one transaction: when the head cannot be
// written, the songs of the new queue are not left under the old head.
TEST_F(CurrentPlayPersistenceTest, AFailedHeadWriteLeavesTheSavedQueueWhole) {
    harness->play(harnessSongs(3, QStringLiteral("a")));
    settle(1'000);
    const QString file = folder.filePath(QStringLiteral("currentPlay.sqlite"));
    {
        auto connection = cache::SqliteConnection::open(file);
        // Insert and update each get a trigger, so the head fails whichever way it is written.
        // Other keys pass, so the songs alone could be stored; only a rollback of the whole
        // transaction keeps the old ones.
        connection->exec("CREATE TRIGGER fail_head_insert BEFORE INSERT ON cache "
                         "WHEN NEW.key = 'currentState' BEGIN SELECT RAISE(ABORT, 'disk full'); "
                         "END");
        connection->exec("CREATE TRIGGER fail_head_update BEFORE UPDATE ON cache "
                         "WHEN NEW.key = 'currentState' BEGIN SELECT RAISE(ABORT, 'disk full'); "
                         "END");
    }
    harness->play(harnessSongs(5, QStringLiteral("b")), 2);
    settle(1'000);
    // Three songs beginning with a0, and index 0, are the first queue. Five songs here would mean
    // that the new list had been committed without its head.
    EXPECT_EQ(list("currentSongs")->size(), 3U);
    EXPECT_EQ((*list("currentSongs"))[0]["id"], "a0");
    EXPECT_EQ((*item("currentState"))["current"], 0);
    {
        auto connection = cache::SqliteConnection::open(file);
        connection->exec("DROP TRIGGER fail_head_insert");
        connection->exec("DROP TRIGGER fail_head_update");
    }
    // The chain goes on: the next change is written whole.
    setCurrent(4);
    settle(1'000);
    // The last change only moved the index, yet all five songs are stored now: the failed save
    // must not have marked them as written.
    EXPECT_EQ(list("currentSongs")->size(), 5U);
    EXPECT_EQ((*item("currentState"))["current"], 4);
}

// The app ends 999 ms after the last change, inside the 1,000 ms debounce:
// the change is written at the end, and the next start resumes it.
TEST_F(CurrentPlayPersistenceTest, TheEndWritesAChangeStillInsideItsDebounce) {
    harness->play(harnessSongs(4));
    settle(1'000);
    setCurrent(2);
    harness->run(999);
    ASSERT_TRUE(bloc().hasPendingSave());
    EXPECT_EQ((*item("currentState"))["current"], 0);

    // The flush writes without the clock moving: at the same 999 ms the stored index goes from 0
    // to 2.
    runTask(bloc().flushPendingSaveAsync());
    EXPECT_FALSE(bloc().hasPendingSave());
    EXPECT_EQ((*item("currentState"))["current"], 2);
    EXPECT_EQ(list("currentSongs")->size(), 4U);
    restart();
    runTask(bloc().loadFromCache());
    // The restored queue comes in as a play event, so it has to be handled before the state holds
    // it.
    harness->run(0);
    const auto &data = bloc().state().data();
    ASSERT_TRUE(data && data->currentPlayModel);
    EXPECT_EQ(data->currentPlayModel->current(), 2);
}

// A queue of the first 10 ms of a run is written at the end as well; with
// nothing pending, or signed out, the end writes nothing.
TEST_F(CurrentPlayPersistenceTest, TheEndWritesOnlyWhatIsPendingForTheSignedInAccount) {
    runTask(bloc().flushPendingSaveAsync());
    EXPECT_FALSE(item("currentState").has_value());

    harness->play(harnessSongs(3));
    harness->run(10);
    ASSERT_TRUE(bloc().hasPendingSave());
    runTask(bloc().flushPendingSaveAsync());
    EXPECT_EQ((*item("currentState"))["current"], 0);
    EXPECT_EQ(list("currentSongs")->size(), 3U);
    // Written once: the debounce it took the place of writes nothing later.
    runTask(store->deleteItemAsync(QStringLiteral("currentState")));
    // With the row deleted, a second write would show as its return. The 2,000 ms reach well past
    // the debounce that had run for 10 ms at the flush.
    settle(2'000);
    EXPECT_FALSE(item("currentState").has_value());

    harness->account.reset();
    harness->play(harnessSongs(5, QStringLiteral("b")));
    harness->run(10);
    ASSERT_TRUE(bloc().hasPendingSave());
    runTask(bloc().flushPendingSaveAsync());
    EXPECT_FALSE(bloc().hasPendingSave());
    // Three and not five: signed out, the flush drops the pending save instead of writing it, and
    // the earlier queue stays as it was.
    EXPECT_EQ(list("currentSongs")->size(), 3U);
}

TEST_F(CurrentPlayPersistenceTest, LoadingStatesAndAnUnchangedQueueWriteNothing) {
    harness->play(harnessSongs(2));
    settle(1'000);
    // Deleting the head first makes any later write visible. setCurrent(0) then takes its replay
    // branch, as the index is 0 already.
    runTask(store->deleteItemAsync(QStringLiteral("currentState")));
    // The same queue again: equal by value, nothing pushed.
    setCurrent(0);
    EXPECT_FALSE(bloc().hasPendingSave());
    settle(2'000);
    EXPECT_FALSE(item("currentState").has_value());
}

TEST_F(CurrentPlayPersistenceTest, AfterAStationTheFirstQueueIsWrittenAtOnce) {
    // The station is stored under the same key as a queue's head, so one replaces the other and a
    // restart finds only the latest.
    runTask(bloc().saveStation(SavedStationPlayback{QStringLiteral("ra.123"), QStringLiteral("us"),
                                                    QStringLiteral("Mix"), std::nullopt}));
    EXPECT_TRUE(bloc().stationCached());
    EXPECT_EQ((*item("currentState"))["station"]["id"], "ra.123");
    // No settle() follows, only a wait for writes already started, so the queue that replaces a
    // station is not held back by the debounce.
    harness->play(harnessSongs(3));
    runTask(bloc().cacheWritesSettledAsync());
    EXPECT_FALSE(bloc().stationCached());
    EXPECT_EQ((*item("currentState"))["current"], 0);
    // Later changes are debounced again.
    setCurrent(2);
    EXPECT_TRUE(bloc().hasPendingSave());
    settle(1'000);
    EXPECT_EQ((*item("currentState"))["current"], 2);
}

TEST_F(CurrentPlayPersistenceTest, ARestartResumesTheQueueOnTheSavedSong) {
    harness->play(harnessSongs(6));
    setCurrent(4);
    settle(1'000);
    restart();
    runTask(bloc().loadFromCache());
    harness->run(0);
    const auto &data = bloc().state().data();
    ASSERT_TRUE(data && data->currentPlayModel);
    EXPECT_EQ(data->currentPlayModel->current(), 4);
    ASSERT_NE(data->currentPlayModel->currentSong(), nullptr);
    EXPECT_EQ(data->currentPlayModel->currentSong()->id, QStringLiteral("s4"));
    EXPECT_EQ(data->currentPlayModel->songs()->size(), 6U);
    // The count belongs to the harness that restart() built, so the play from before the restart
    // is not in it.
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 1);
    // Only the first call restores.
    runTask(bloc().loadFromCache());
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 1);
}

TEST_F(CurrentPlayPersistenceTest, ARestoreYieldsToANewerQueue) {
    harness->play(harnessSongs(3));
    settle(1'000);
    restart();
    // The task is held and not awaited, so the projection begins before the restored queue is
    // played. The restore then has to give way and adds no event.
    auto restore = bloc().loadFromCache();
    bloc().beginNativeQueueProjection(); // the user started something else
    runTask(std::move(restore));
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);
}

TEST_F(CurrentPlayPersistenceTest, TheSavedQueueBelongsToItsAccount) {
    harness->play(harnessSongs(3));
    settle(1'000);
    restart();
    // Set after restart(), because the new harness starts with its default account, the one the
    // queue was saved under.
    harness->account = QStringLiteral("user-2");
    runTask(bloc().loadFromCache());
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);
    // Not ours: dropped, all keys together.
    EXPECT_FALSE(item("currentState").has_value());
    EXPECT_FALSE(list("currentSongs").has_value());
}

TEST_F(CurrentPlayPersistenceTest, SignOutDropsTheQueueAndWritesNoMore) {
    harness->play(harnessSongs(3));
    settle(1'000);
    setCurrent(1); // still inside its debounce at sign-out
    harness->account.reset();
    runTask(bloc().forgetSavedQueueAsync());
    EXPECT_FALSE(bloc().hasPendingSave());
    EXPECT_FALSE(item("currentState").has_value());
    EXPECT_FALSE(list("currentSongs").has_value());
    setCurrent(2);
    // Twice the debounce passes after a move made while signed out, and still no row comes back.
    settle(2'000);
    EXPECT_FALSE(item("currentState").has_value());
    restart();
    // The new harness is signed in by default, so the sign-out has to be repeated before the load.
    harness->account.reset();
    runTask(bloc().loadFromCache());
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);
}

// One stored "station" document and what a restart makes of it. The storefront is the expected
// normalized value and is compared only where the station restores.
struct CurrentPlayStationCase {
    const char *name;
    Json station;
    bool restores;
    const char *storefront;
};

class CurrentPlayStationRestore
    : public CurrentPlayPersistenceTest
    , public ::testing::WithParamInterface<CurrentPlayStationCase> {};

TEST_P(CurrentPlayStationRestore, RestoresOnlyAValidStation) {
    const auto &param = GetParam();
    // A queue saved before: a station document never falls back to it.
    harness->play(harnessSongs(2));
    settle(1'000);
    // Replaces the head only. The two songs stay stored, so a fallback to them would be possible
    // and would show as a PlaySongsCurrentPlayEvent.
    runTask(store->putItemAsync(QStringLiteral("currentState"), Json{{"station", param.station}}));
    restart();
    runTask(bloc().loadFromCache());
    harness->run(0);
    if (param.restores) {
        EXPECT_EQ(SavedStationPlayback::fromMap(param.station)->storefront,
                  QString::fromLatin1(param.storefront));
    }
    EXPECT_EQ(harness->handled(QStringLiteral("PlayStationCurrentPlayEvent")),
              param.restores ? 1 : 0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);
    EXPECT_EQ(bloc().stationCached(), param.restores);
}

// The accepted ids begin with "ra." or "st." once trimmed, and " US " is read as "us". The others
// each break one rule: another prefix, a storefront of three letters, a plain string instead of a
// map, and slashes in the id.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayStationRestore,
    ::testing::Values(
        CurrentPlayStationCase{"radio", Json{{"id", "ra.12-ab"}, {"storefront", " US "}}, true,
                               "us"},
        CurrentPlayStationCase{"station", Json{{"id", " st.9 "}, {"storefront", "gb"}}, true, "gb"},
        CurrentPlayStationCase{"otherPrefix", Json{{"id", "pl.1"}, {"storefront", "us"}}, false,
                               ""},
        CurrentPlayStationCase{"threeLetters", Json{{"id", "ra.1"}, {"storefront", "usa"}}, false,
                               ""},
        CurrentPlayStationCase{"notAMap", Json("ra.1"), false, ""},
        CurrentPlayStationCase{"badCharacters", Json{{"id", "ra.1/../x"}, {"storefront", "us"}},
                               false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SavedStationPlayback, ReadsTrimmedLowerCasedValues) {
    const auto station = SavedStationPlayback::fromMap(
        Json{{"id", " ra.7 "}, {"storefront", " DE "}, {"title", "Radio"}, {"url", "u"}});
    ASSERT_TRUE(station.has_value());
    EXPECT_EQ(station->id, QStringLiteral("ra.7"));
    EXPECT_EQ(station->storefront, QStringLiteral("de"));
    EXPECT_EQ(station->title, QStringLiteral("Radio"));
    EXPECT_EQ(station->toMap(),
              (Json{{"id", "ra.7"}, {"storefront", "de"}, {"title", "Radio"}, {"url", "u"}}));
    // Title and url are unset here, and toMap() leaves their keys out instead of writing nulls.
    const SavedStationPlayback bare{QStringLiteral("st.1"), QStringLiteral("us")};
    EXPECT_EQ(bare.toMap(), (Json{{"id", "st.1"}, {"storefront", "us"}}));
}

TEST_F(CurrentPlayPersistenceTest, AnEmptyStateOrAStaleEntryRestoresNothing) {
    // The entry exists but holds an empty object, which is a different case from a missing key.
    runTask(store->putItemAsync(QStringLiteral("currentState"), Json::object()));
    restart();
    runTask(bloc().loadFromCache());
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);

    harness->play(harnessSongs(2));
    settle(1'000);
    restart();
    // 31 days later the entries have expired.
    scheduler->setWallMs(scheduler->nowMs() + 31LL * 24 * 3600 * 1000);
    // This is the clock the database was given; harness->run() would move only the harness's own
    // and leave the entries fresh.
    scheduler->advance(2'000);
    runTask(bloc().loadFromCache());
    harness->run(0);
    EXPECT_EQ(harness->handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 0);
}

TEST(CurrentPlayPersistenceDevice, ADeviceBlocNeverReadsOrWrites) {
    QTemporaryDir folder;
    cache::SharedIsolatePool pool;
    utils::VirtualScheduler scheduler;
    cache::CurrentPlayDriftManager store(folder.path(), scheduler, pool);
    runTask(store.putItemAsync(QStringLiteral("currentState"), Json{{"current", 0}}));
    CurrentPlayBlocHarness device(false, QStringLiteral("d1"), &store);
    runTask(device.bloc->loadFromCache());
    device.play(harnessSongs(2));
    device.run(2'000);
    runTask(device.bloc->cacheWritesSettledAsync());
    // The one event is the test's own play; a restore from the planted row would have made it two.
    EXPECT_EQ(device.handled(QStringLiteral("PlaySongsCurrentPlayEvent")), 1);
    // The planted row is unchanged although the device played a queue and ran past the debounce,
    // so neither the play nor the load touched it.
    EXPECT_EQ(runTask(store.getItemAsync(QStringLiteral("currentState"))), (Json{{"current", 0}}));
    runTask(store.close());
}

} // namespace
} // namespace lirva::app::playback::harness
