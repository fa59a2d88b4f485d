/*
 * Tests a release-year filter in three layers: reading a stored JSON value as a range, checking a
 * song's release date against the range, and keeping the range through a bloc. The first two are
 * parameter tables. The third uses a fixture in which an event passes from the bloc through the
 * store and repository into a settings database in a temporary folder. The logger counts the
 * writes, and a virtual scheduler supplies the time, so a test has to move the clock past the
 * throttle window before it looks at the result.
 */
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "cache/feature_databases.h"
#include "tests/app/playback/listening_filter/listening_filter_songs.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::playback::listening_filter {
namespace {

using Json = nlohmann::ordered_json;
using test::runTask;
using test_songs::filterSong;

struct ReadCase {
    const char *label;
    Json stored;
    std::optional<YearRangeViewModel> expected;
};

class YearRangeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(YearRangeRead, StoredValuesReadAsARange) {
    EXPECT_EQ(YearRangeViewModel::fromMap(GetParam().stored), GetParam().expected);
}

// An object gives a range even when it holds no ends, while an array or null gives no range. The
// two ends are read separately: the text "1995" becomes 1995, null or a missing key leaves that
// end open, and true is not taken for a number, so start true with end 2001 reads as open up to
// 2001.
INSTANTIATE_TEST_SUITE_P(
    Table, YearRangeRead,
    ::testing::Values(ReadCase{"both", Json{{"start", 1990}, {"end", 2000}},
                               YearRangeViewModel{1990, 2000}},
                      ReadCase{"textStart", Json{{"start", "1995"}, {"end", nullptr}},
                               YearRangeViewModel{1995, std::nullopt}},
                      ReadCase{"absentEnds", Json::object(), YearRangeViewModel{}},
                      ReadCase{"wrongKindIsOpen", Json{{"start", true}, {"end", 2001}},
                               YearRangeViewModel{std::nullopt, 2001}},
                      ReadCase{"notAMap", Json::array({1990, 2000}), std::nullopt},
                      ReadCase{"null", Json(), std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

struct TimeCase {
    const char *label;
    std::optional<YearRangeViewModel> range;
    std::optional<QString> released;
    bool expected;
};

class YearRangeTime : public ::testing::TestWithParam<TimeCase> {};

// The store's check over a repository that is never asked (no I/O).
TEST_P(YearRangeTime, TheReleaseYearMustLieInTheRange) {
    // Declared before the database so that it is destroyed after it; the directory must outlive
    // the files opened in it.
    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    cache::SettingsDriftManager db(folder.path(), scheduler);
    test::RecordingLogger logger;
    YearRangeRepository repository(db, logger);
    YearRangeStore store(repository);
    // Without a range no update is made, so the "noRange" row tests the store as it is first
    // built, not one given an open range.
    if (GetParam().range) {
        runTask(store.update(*GetParam().range));
    }
    EXPECT_EQ(store.isValidTime(*filterSong({.released = GetParam().released})),
              GetParam().expected);
    runTask(db.close());
}

// Both ends are inclusive: for 1990 to 2000, 1990-01-01 and 2000-12-31 pass while 1989-12-31 and
// 2001-01-01 fail. A bare "1970" passes even against 1990 to 1991, and so does a missing date, so
// a song is not dropped for lack of a full date.
INSTANTIATE_TEST_SUITE_P(
    Table, YearRangeTime,
    ::testing::Values(
        TimeCase{"noRange", std::nullopt, QStringLiteral("1700-01-01"), true},
        TimeCase{"beforeStart", YearRangeViewModel{1990, std::nullopt},
                 QStringLiteral("1989-12-31"), false},
        TimeCase{"atStart", YearRangeViewModel{1990, std::nullopt}, QStringLiteral("1990-01-01"),
                 true},
        TimeCase{"atEnd", YearRangeViewModel{std::nullopt, 2000}, QStringLiteral("2000-12-31"),
                 true},
        TimeCase{"afterEnd", YearRangeViewModel{std::nullopt, 2000}, QStringLiteral("2001-01-01"),
                 false},
        TimeCase{"bareYearPasses", YearRangeViewModel{1990, 1991}, QStringLiteral("1970"), true},
        TimeCase{"noDatePasses", YearRangeViewModel{1990, 1991}, std::nullopt, true},
        TimeCase{"oneYear", YearRangeViewModel{1995, 1995}, QStringLiteral("1995-06-01"), true}),
    [](const auto &info) { return std::string(info.param.label); });

// The bloc over a real settings database; `restart` opens it again.
class YearRangeBlocTest : public ::testing::Test {
protected:
    YearRangeBlocTest() { restart(); }
    ~YearRangeBlocTest() override { close(); }

    // Goes from the user to the used, since the bloc refers to the store, the store to the
    // repository and the repository to the database. The null check covers the first call, from
    // the constructor, when nothing is open yet.
    void close() {
        bloc.reset();
        store.reset();
        repository.reset();
        if (db) {
            runTask(db->close());
            db.reset();
        }
    }
    // The folder stays while every object above it is rebuilt, so a range seen afterwards can only
    // have come from disk. `init()` has to finish before the bloc is made. The logger and
    // `haptics` are not reset.
    void restart() {
        close();
        db = std::make_unique<cache::SettingsDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<YearRangeRepository>(*db, logger);
        store = std::make_unique<YearRangeStore>(*repository);
        runTask(store->init());
        bloc = std::make_unique<YearRangeBloc>(*store, scheduler, [this]() { ++haptics; });
    }
    void set(std::optional<int> start, std::optional<int> end) {
        bloc->add(std::make_shared<SetYearRangeEvent>(YearRangeViewModel{start, end}));
    }
    // Lets the handlers and the virtual windows run out.
    void settle() {
        // A failed ASSERT returns from this helper alone, so the calling test goes on and may
        // report further failures.
        ASSERT_TRUE(test::pumpAdvancingUntil(
            [this]() { return scheduler.nowMs() >= until && !bloc->state().isLoading(); },
            scheduler));
    }
    // Runs the virtual clock on by `ms`, then until the store has taken
    // `expected` (the last range the bloc was given).
    void settleFor(qint64 ms, const YearRangeViewModel &expected) {
        until = scheduler.nowMs() + ms;
        settle();
        // The log, the store and the bloc are awaited together. The count is compared for
        // equality, so a surplus write made during the wait fails too; `expectedStores` is a
        // running total and must be set before the call.
        ASSERT_TRUE(test::pumpUntil(
            [this, expected]() {
                return stores() == expectedStores && store->current() == expected &&
                       bloc->state().data() == expected;
            },
            scheduler));
    }
    [[nodiscard]] int stores() const { return logger.count(QStringLiteral("yearRange ")); }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger{QStringLiteral("flowYearRange")};
    std::unique_ptr<cache::SettingsDriftManager> db;
    std::unique_ptr<YearRangeRepository> repository;
    std::unique_ptr<YearRangeStore> store;
    std::unique_ptr<YearRangeBloc> bloc;
    qint64 until = 0;
    int expectedStores = 0;
    int haptics = 0;
};

TEST_F(YearRangeBlocTest, ARangeIsStoredAppliedAndReadAfterARestart) {
    EXPECT_FALSE(bloc->state().data().has_value());
    set(1990, std::nullopt);
    expectedStores = 1;
    settleFor(20, YearRangeViewModel{1990, std::nullopt});
    EXPECT_EQ(bloc->state().data(), (YearRangeViewModel{1990, std::nullopt}));
    EXPECT_FALSE(store->isValidTime(*filterSong({.released = QStringLiteral("1989-05-01")})));
    EXPECT_EQ(logger.count(QStringLiteral("yearRange YearRangeViewModel(start: 1990, end: null)")),
              1);
    EXPECT_EQ(haptics, 1);
    // An open end is written as an explicit null, not left out.
    EXPECT_EQ(runTask(db->getItemAsync(QStringLiteral("yearRange"))),
              (Json{{"start", 1990}, {"end", nullptr}}));

    restart();
    EXPECT_EQ(bloc->state().data(), (YearRangeViewModel{1990, std::nullopt}));
    // No event was added since the restart, so the range came with the store the bloc was built
    // on.
    EXPECT_EQ(bloc->state().version(), 0);
}

TEST_F(YearRangeBlocTest, ADragStoresItsFirstAndItsLastRangeWithinA16MsWindow) {
    // Five moves 3 ms apart: the first passes, the others fall in its window.
    for (int step = 0; step < 5; ++step) {
        set(1950 + step, std::nullopt);
        // The moves fall at 0, 3, 6, 9 and 12 ms, all inside the window opened by the first.
        scheduler.advance(3);
        test::pumpUntil([]() { return true; }, scheduler);
    }
    expectedStores = 2;
    settleFor(40, YearRangeViewModel{1954, std::nullopt});
    // The thumb was let go at 1954: that range is the one kept.
    EXPECT_EQ(store->current(), (YearRangeViewModel{1954, std::nullopt}));
    EXPECT_EQ(bloc->state().data(), (YearRangeViewModel{1954, std::nullopt}));
    EXPECT_EQ(logger.count(QStringLiteral("start: 1951")), 0);

    // A lone change passes once, not again when its window ends.
    set(1960, 1970);
    // Two writes from the drag and one from this change; a repeat at the end of the window would
    // make four.
    expectedStores = 3;
    settleFor(40, YearRangeViewModel{1960, 1970});
    EXPECT_EQ(store->current(), (YearRangeViewModel{1960, 1970}));
}

TEST_F(YearRangeBlocTest, ALoadReadsTheStoredRangeAgain) {
    // Written straight to the database, behind the store's back, so only the load event can bring
    // it to the bloc. The text start also shows that a load parses as the table above does.
    runTask(db->putItemAsync(QStringLiteral("yearRange"), Json{{"start", "1980"}, {"end", 1989}}));
    bloc->add(std::make_shared<LoadYearRangeEvent>());
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return bloc->state().data().has_value() && !bloc->state().isLoading(); },
        scheduler));
    EXPECT_EQ(bloc->state().data(), (YearRangeViewModel{1980, 1989}));
}

} // namespace
} // namespace lirva::app::playback::listening_filter
