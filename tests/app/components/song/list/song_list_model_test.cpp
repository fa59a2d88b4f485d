/*
 * Drives the song list model against a made-up catalogue whose pages arrive after 10 ms on a
 * virtual clock. Ratings, lost recordings and lookup results are emitted straight from the song
 * store, and playback and filter changes from the card host. A typical test sets rows or a page
 * source, puts a signal spy on the model, causes one change, then compares the rows the signal
 * spans with what the roles answer. Paging tests call fetchMore and then arrive, which moves the
 * clock past the pause and waits until the model has stopped fetching.
 */
#include "app/catalogue/song_store.h"
#include "app/components/song/list/song_list_model.h"
#include "tests/app/components/song/card/song_card_test_host.h"
#include "tests/app/components/song/list/song_list_test_support.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::components::song {
namespace {

using services::common::PlayerStateType;

// A catalogue of songs served in pages after a pause on the virtual clock;
// records the offsets it is asked for.
struct SongListModelTestCatalog {
    // Null until the fixture's constructor sets it. The page coroutine uses it unchecked, so a
    // catalogue made elsewhere needs a clock before its first page.
    utils::VirtualScheduler *scheduler = nullptr;
    int total = 0;
    int pageSize = 50;
    // The offset whose page fails, and pages that come back empty.
    int failAt = -1;
    bool emptyPages = false;
    std::vector<int> asked;
};

// The offset is recorded before the pause, so a test can count requests whose pages have not come
// yet. The catalogue is read again after the pause through the pointer, so it must outlive the
// coroutine.
QCoro::Task<SongListPage> songListModelTestPage(SongListModelTestCatalog *catalog, int loaded) {
    catalog->asked.push_back(loaded);
    co_await catalog->scheduler->sleepAsync(10);
    // Compared after the pause, so the value of failAt when the page comes due decides. An offset
    // is a number of loaded rows, never below 0, which is why -1 means that no page fails.
    if (loaded == catalog->failAt) {
        throw std::runtime_error("the page did not come");
    }
    SongListPage page;
    // With 120 songs and pages of 50, offset 50 ends at min(120, 100) = 100 and offset 100 at
    // min(120, 150) = 120, a page of 20. With emptyPages the end equals the start and the loop
    // below does not run.
    const int end =
        catalog->emptyPages ? loaded : std::min(catalog->total, loaded + catalog->pageSize);
    for (int i = loaded; i < end; ++i) {
        // Ids count from 1 and ISRCs from 0: index 0 gives id 1 with GBPGE0000000, and index 119
        // gives id 120 with GBPGE0000119.
        page.entries.push_back({songListTestSong(
            QString::number(i + 1), QStringLiteral("GBPGE%1").arg(i, 7, 10, QChar('0')))});
    }
    // An empty page is never marked as the last, whatever the total, so the model is left
    // believing that more may follow.
    page.last = !catalog->emptyPages && end >= catalog->total;
    co_return page;
}

class SongListModelTest : public ::testing::Test {
protected:
    SongListModelTest() { catalog.scheduler = &scheduler; }
    // A page still on its way lands while the model is there, instead of
    // waiting for ever on a clock that is gone.
    ~SongListModelTest() override { scheduler.advance(10); }

    // The lambda is no coroutine itself: it calls a free one, whose arguments are copied into its
    // own frame. A page under way therefore keeps working when setSource replaces this function,
    // and depends on the catalogue alone.
    SongPageSource source() {
        return [catalog = &catalog](int loaded) { return songListModelTestPage(catalog, loaded); };
    }
    // Lets a requested page arrive.
    void arrive() {
        // The same 10 ms that a page sleeps; a longer pause in the page coroutine needs a longer
        // step here.
        scheduler.advance(10);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a page that never came still run and may fail too.
        ASSERT_TRUE(test::pumpUntil([this] { return !model.isFetching(); }, scheduler));
    }
    // Reads the first and last row from arguments 1 and 2 of rowsInserted, whose argument 0 is the
    // parent index. The last row is inclusive: 50 rows from the top read as {0, 49}. Signals that
    // carry model indexes, such as dataChanged, cannot be read this way.
    static std::vector<std::pair<int, int>> ranges(const QSignalSpy &spy) {
        std::vector<std::pair<int, int>> result;
        for (const QList<QVariant> &call : spy) {
            result.emplace_back(call.at(1).toInt(), call.at(2).toInt());
        }
        return result;
    }

    utils::VirtualScheduler scheduler;
    SongListModelTestCatalog catalog;
    catalogue::SongStore store;
    SongListTestAccess access;
    SongCardTestHost host;
    // Declared last because it is built from the access, store and host above. It is also
    // destroyed first, while those, the clock and the catalogue are still there.
    SongListModel model{{access, store, host}};
};

TEST_F(SongListModelTest, PagesArriveAsOneInsertionEachUntilTheLastPage) {
    catalog.total = 120;
    model.setSource(source());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // While a page is on its way no other is asked for.
    EXPECT_FALSE(model.canFetchMore({}));
    // Called although canFetchMore said no: the model itself must ignore it, or asked would hold a
    // second 0.
    model.fetchMore({});
    EXPECT_EQ(catalog.asked, std::vector<int>{0});
    arrive();
    EXPECT_EQ(model.rowCount(), 50);
    // Two more rounds bring 50 and then 20 songs. The 20 come with the last-page mark, which turns
    // canFetchMore false; without it this loop would not end.
    while (model.canFetchMore({})) {
        model.fetchMore({});
        arrive();
    }
    EXPECT_EQ(model.rowCount(), 120);
    EXPECT_EQ(catalog.asked, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(ranges(inserted), (std::vector<std::pair<int, int>>{{0, 49}, {50, 99}, {100, 119}}));
    // The last of 120 rows is 119, and ids count from 1, so its id is 120.
    EXPECT_EQ(model.data(model.index(119), SongListModel::SongIdRole).toString(),
              QStringLiteral("120"));
}

TEST_F(SongListModelTest, AnEmptyPageInsertsNothing) {
    catalog.total = 10;
    catalog.emptyPages = true;
    model.setSource(source());
    // Watches the signal sent before an insertion, so an insertion begun for no rows is caught as
    // well as a finished one.
    QSignalSpy inserting(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    model.fetchMore({});
    arrive();
    EXPECT_EQ(inserting.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    // Not the last page: the list may still ask for more.
    EXPECT_TRUE(model.canFetchMore({}));
}

TEST_F(SongListModelTest, AFailedPageStopsFetchingUntilRetried) {
    catalog.total = 120;
    // The first page loads 50 rows, so the second is asked for at offset 50 and throws.
    catalog.failAt = 50;
    model.setSource(source());
    QSignalSpy failed(&model, &SongListModel::fetchFailed);
    model.fetchMore({});
    arrive();
    model.fetchMore({});
    arrive();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(model.hasFailed());
    // Were this still true after a failure, a view standing at the end of the list could ask for
    // the failing page again and again.
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.rowCount(), 50);
    catalog.failAt = -1;
    // Lifts the stop without asking for a page: canFetchMore is true afterwards, and the test
    // still has to call fetchMore. That is why asked ends with two 50s, one for the failure and
    // one for the retry.
    model.retryFetch();
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    arrive();
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(catalog.asked, (std::vector<int>{0, 50, 50}));
}

TEST_F(SongListModelTest, StartingOverDropsThePageStillOnItsWay) {
    catalog.total = 120;
    model.setSource(source());
    model.fetchMore({});
    // Replaces the source while the first page is still asleep. The list must count as not
    // fetching from here on, or the new source could never be asked for its first page.
    model.setSource(source());
    // The old page comes due now. Its 50 songs belong to the replaced source and must not turn up
    // in the new list.
    scheduler.advance(10);
    ASSERT_TRUE(test::pumpUntil([] { return true; }, scheduler));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.canFetchMore({}));
}

TEST_F(SongListModelTest, TheViewAsksForTheNextPageAtTheEndOfTheList) {
    catalog.total = 120;
    model.setSource(source());
    QListView view;
    view.setModel(&model);
    // Far too low for 50 rows, so the scroll bar gets a range and its end is not reached before
    // the test moves it.
    view.resize(300, 200);
    view.show();
    model.fetchMore({});
    arrive();
    ASSERT_EQ(model.rowCount(), 50);
    QScrollBar *bar = view.verticalScrollBar();
    // The view lays the new rows out on its next turn.
    ASSERT_TRUE(test::pumpUntil([bar] { return bar->maximum() > 0; }, scheduler));
    EXPECT_EQ(catalog.asked.size(), 1U);
    // QAbstractItemView calls fetchMore itself when its scroll bar reaches the maximum and the
    // model says it can fetch more. The test called it by hand just for the first page.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(test::pumpUntil([this] { return catalog.asked.size() == 2; }, scheduler));
    EXPECT_EQ(catalog.asked.back(), 50);
}

// The list the change tables below run on: rows 1 and 4 are one recording
// under two ids; rows 0 and 2 share an artist.
std::vector<SongListEntry> songListModelTestRows() {
    // Row 3 has blanks around its id, to show that a rating for a bare 4 still finds it. Rows 3 to
    // 7 name no artist and share the helper's default, so a rating of artist x touches rows 0 and
    // 2 alone.
    return {
        {songListTestSong(QStringLiteral("1"), QStringLiteral("GBAAA0000001"),
                          QStringLiteral("x"))},
        {songListTestSong(QStringLiteral("2"), QStringLiteral("GBAAA0000002"),
                          QStringLiteral("y"))},
        {songListTestSong(QStringLiteral("3"), QStringLiteral("GBAAA0000003"),
                          QStringLiteral("x"))},
        {songListTestSong(QStringLiteral(" 4 "), QStringLiteral("GBAAA0000004"))},
        {songListTestSong(QStringLiteral("5"), QStringLiteral("GBAAA0000002"))},
        {songListTestSong(QStringLiteral("6"), QStringLiteral("GBAAA0000006"))},
        {songListTestSong(QStringLiteral("7"), QStringLiteral("GBAAA0000007"))},
        {songListTestSong(QStringLiteral("8"), QStringLiteral("GBAAA0000008"))},
    };
}

// A list set from the caller's rows copies them: the caller's rows stay as
// they were, the model holds each song once more, and starting over or the
// model's end lets each go again.
TEST_F(SongListModelTest, RowsSetFromACopyAreHeldOnceMoreUntilTheModelLetsThemGo) {
    const std::vector<SongListEntry> rows = songListModelTestRows();
    std::vector<long> held;
    for (const SongListEntry &row : rows) {
        // Counts are compared with this starting value and not with fixed numbers, so whatever
        // else holds a song at the start does not matter.
        held.push_back(row.song.use_count());
    }
    {
        // Two models hold the same rows inside this block, hence held + 2. Leaving it destroys
        // this one, and the count must fall to held + 1.
        SongListModel other{{access, store, host}};
        other.setSongs(rows);
        model.setSongs(rows);
        ASSERT_EQ(model.rowCount(), 8);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(model.entryAt(static_cast<int>(i)).song, rows[i].song);
            EXPECT_EQ(rows[i].song.use_count(), held[i] + 2);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].song.use_count(), held[i] + 1);
    }
    // An empty list must release the old songs as well. The exact count would also show a pointer
    // left behind in some index of the model.
    model.setSongs(std::vector<SongListEntry>{});
    EXPECT_EQ(model.rowCount(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].song.use_count(), held[i]);
    }
    model.setSongs(rows);
    // Switching from fixed rows to pages lets the songs go at once, before any page has been asked
    // for.
    model.setSource(source());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].song.use_count(), held[i]);
    }
}

// One rating sent through the store and what it must do to the eight rows. The update is written
// by position: id, rating, ISRC, then two fields left empty here. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct SongListRatingCase {
    const char *name;
    catalogue::UpdateRatingSong update;
    // The rows the one dataChanged spans; none for no signal.
    std::optional<std::pair<int, int>> span;
    // Can be fewer than the rows in the span, as a single range also covers rows lying between two
    // rated ones.
    std::vector<int> rated;
};

class SongListRatingTest
    : public SongListModelTest
    , public ::testing::WithParamInterface<SongListRatingCase> {};

TEST_P(SongListRatingTest, OneDataChangedSpansTheRowsOfTheRatedSong) {
    const SongListRatingCase &c = GetParam();
    std::vector<SongListEntry> rows = songListModelTestRows();
    model.setSongs(rows);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The model answers within the emit, so the spy can be read on the next line without running
    // an event loop.
    Q_EMIT store.songRating(c.update);
    if (!c.span) {
        EXPECT_EQ(changed.count(), 0);
    } else {
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), c.span->first);
        EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), c.span->second);
        const QList<int> roles = changed.at(0).at(2).value<QList<int>>();
        EXPECT_TRUE(roles.contains(SongListModel::RatingRole));
    }
    // Reads all eight rows, not just the span. For idOfOneIsrcOfAnother the signal covers rows 0
    // to 5, yet rows 1 to 4 must still have no rating, which shows as an invalid variant and not
    // as 0.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const bool rated = std::find(c.rated.begin(), c.rated.end(), row) != c.rated.end();
        const QVariant rating = model.data(model.index(row), SongListModel::RatingRole);
        if (rated) {
            EXPECT_EQ(rating.toLongLong(), c.update.rating) << "row " << row;
        } else {
            EXPECT_FALSE(rating.isValid()) << "row " << row;
        }
    }
}

// An id or an ISRC is enough to match, and one update may match different rows by each: id 1 is
// row 0 and GBAAA0000006 is row 5, giving the span 0 to 5. Blanks and letter case do not count, so
// " gbaaa0000002 " finds rows 1 and 4, and 4 finds the row whose id is " 4 ".
INSTANTIATE_TEST_SUITE_P(
    Cases, SongListRatingTest,
    ::testing::Values(
        SongListRatingCase{"byId", {QStringLiteral("3"), 1, std::nullopt, {}, {}}, {{2, 2}}, {2}},
        SongListRatingCase{"byIsrcAcrossIds",
                           {std::nullopt, -1, QStringLiteral(" gbaaa0000002 "), {}, {}},
                           {{1, 4}},
                           {1, 4}},
        SongListRatingCase{
            "byIdWithSpaces", {QStringLiteral("4"), 1, std::nullopt, {}, {}}, {{3, 3}}, {3}},
        SongListRatingCase{"idOfOneIsrcOfAnother",
                           {QStringLiteral("1"), 1, QStringLiteral("GBAAA0000006"), {}, {}},
                           {{0, 5}},
                           {0, 5}},
        SongListRatingCase{"unknownSong",
                           {QStringLiteral("99"), 1, QStringLiteral("GBZZZ0000099"), {}, {}},
                           std::nullopt,
                           {}}),
    [](const ::testing::TestParamInfo<SongListRatingCase> &info) { return info.param.name; });

// A list far longer than the few rows above, whose rows are indexed many at
// a time: a song met again far down the list, by its ISRC written otherwise
// or by its id, a song without an ISRC, one whose ISRC is not ASCII, and the
// last row, are each found again by a rating.
TEST_F(SongListModelTest, ARatingFindsItsRowsAnywhereInALongList) {
    std::vector<SongListEntry> rows;
    // Row i starts with id i + 1 and ISRC number i, so the replacements below can be read off
    // their row numbers: row 17 repeats the ISRC of row 2, and row 33 repeats the id of row 0
    // under a new ISRC.
    for (int i = 0; i < 41; ++i) {
        rows.push_back({songListTestSong(QString::number(i + 1),
                                         QStringLiteral("GBLNG%1").arg(i, 7, 10, QChar('0')))});
    }
    rows[17] = {songListTestSong(QStringLiteral("70"), QStringLiteral(" gblng0000002 "))};
    rows[33] = {songListTestSong(QStringLiteral("1"), QStringLiteral("GBLNG0000090"))};
    rows[20] = {songListTestSong(QStringLiteral("21"), QString())};
    rows[30] = {songListTestSong(QStringLiteral("31"), QStringLiteral("GBLNG\u00c40000030"))};
    // The rows are moved away here, so the checks below use fixed row numbers and never look at
    // this vector again.
    model.setSongs(std::move(rows));
    struct Case {
        catalogue::UpdateRatingSong update;
        std::vector<int> rated;
    };
    // In the last case GBLNG0000020 belonged to row 20 until that row was replaced by one without
    // an ISRC, so nothing may match. The fourth case finds row 30 although its non-ASCII letter is
    // written in the other case.
    const std::vector<Case> cases{
        {{std::nullopt, 1, QStringLiteral("GBLNG0000002")}, {2, 17}},
        {{QStringLiteral("1"), 1, std::nullopt}, {0, 33}},
        {{QStringLiteral("21"), 1, std::nullopt}, {20}},
        {{std::nullopt, 1, QStringLiteral("gblng\u00e40000030")}, {30}},
        {{std::nullopt, 1, QStringLiteral("GBLNG0000040")}, {40}},
        {{std::nullopt, 1, QStringLiteral("GBLNG0000020")}, {}},
    };
    for (const Case &c : cases) {
        // A new spy for each update starts its count at zero, while the ratings themselves stay in
        // the model from one case to the next.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        Q_EMIT store.songRating(c.update);
        if (c.rated.empty()) {
            EXPECT_EQ(changed.count(), 0) << c.update.toString().toStdString();
            continue;
        }
        ASSERT_EQ(changed.count(), 1) << c.update.toString().toStdString();
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), c.rated.front());
        EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), c.rated.back());
        for (const int row : c.rated) {
            EXPECT_EQ(model.data(model.index(row), SongListModel::RatingRole).toLongLong(), 1)
                << "row " << row;
        }
    }
    // Neighbours of the rated rows 0, 2, 17, 30, 33 and 40, read after all the updates, so a
    // rating that landed one row off would show here.
    for (const int row : {1, 16, 18, 31, 32, 39}) {
        EXPECT_FALSE(model.data(model.index(row), SongListModel::RatingRole).isValid())
            << "row " << row;
    }
}

TEST_F(SongListModelTest, AnArtistRatingChangesTheFilterMarkOfTheArtistsRows) {
    model.setSongs(songListModelTestRows());
    // Set without a signal and before the spy, so the one change counted below can come only from
    // the artist rating.
    host.filtersAccept = false;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Names an artist and no song. Rows 0 and 2 are by artist x, so the span is 0 to 2 and takes
    // in row 1 as well. The only role sent is the filter mark, as no song's own rating has
    // changed.
    Q_EMIT store.artistRating({std::nullopt, 1, std::nullopt, {}, QStringLiteral("x")});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{SongListModel::FilterMarkRole});
}

TEST_F(SongListModelTest, TheCurrentSongMovesAsOneDataChangedOverTheOldAndNewRows) {
    model.setSongs(songListModelTestRows());
    const apple::SongPtr second = model.entryAt(1).song;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    host.setCurrent(second, PlayerStateType::play);
    ASSERT_EQ(changed.count(), 1);
    // Row 4 is the same recording: it plays too.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    EXPECT_EQ(model.playMark(1), SongPlayMark::playing);
    EXPECT_EQ(model.playMark(4), SongPlayMark::playing);
    EXPECT_EQ(model.playMark(2), SongPlayMark::none);
    // Rows 1 and 4 stop and row 6 starts. One signal covers both sides, from the lowest old row to
    // the highest new one: 1 to 6.
    host.setCurrent(model.entryAt(6).song, PlayerStateType::pause);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 6);
    EXPECT_EQ(model.playMark(1), SongPlayMark::none);
    EXPECT_EQ(model.playMark(6), SongPlayMark::paused);
    // A song the list does not hold touches only the row that played.
    host.setCurrent(songListTestSong(QStringLiteral("77"), QStringLiteral("GBZZZ0000077")),
                    PlayerStateType::play);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(0).toModelIndex().row(), 6);
    EXPECT_EQ(changed.at(2).at(1).toModelIndex().row(), 6);
    // The song before this was in no row, so ending playback changes no row and the count stays at
    // 3.
    host.setCurrent(nullptr, PlayerStateType::none);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SongListModelTest, FiltersChangeEveryRowAtOnce) {
    model.setSongs(songListModelTestRows());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    host.filtersAccept = false;
    // Writing the flag tells nobody; this signal makes the model announce all its rows, 0 to 7, in
    // one change.
    Q_EMIT host.filtersChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 7);
    EXPECT_EQ(model.filterMark(0), SongFilterMark::skipped);
}

TEST_F(SongListModelTest, AnUnavailableRecordingGreysItsRows) {
    model.setSongs(songListModelTestRows());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Carries an ISRC alone, in lower case, and must reach both rows of that recording although
    // their ids differ.
    Q_EMIT store.notAvailable(QStringLiteral("gbaaa0000002"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    for (const int row : {1, 4}) {
        EXPECT_TRUE(model.data(model.index(row), SongListModel::GreyedRole).toBool());
        EXPECT_FALSE(model.data(model.index(row), SongListModel::CanPlayRole).toBool());
        EXPECT_EQ(model.filterMark(row), SongFilterMark::unavailable);
    }
    EXPECT_FALSE(model.data(model.index(0), SongListModel::GreyedRole).toBool());
}

TEST_F(SongListModelTest, ALookupFillsAPlaceholderWhichThenAnswersToItsId) {
    // Made from an ISRC alone. The row waits as resolving until a lookup for that ISRC comes
    // through the store.
    const apple::SongPtr placeholder = apple::Song::placeholder(QStringLiteral("GBPLC0000001"));
    model.setSongs(
        {{placeholder}, {songListTestSong(QStringLiteral("2"), QStringLiteral("GBAAA0000002"))}});
    EXPECT_EQ(model.filterMark(0), SongFilterMark::resolving);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const apple::SongPtr resolved =
        songListTestSong(QStringLiteral("31"), QStringLiteral("GBPLC0000001"));
    Q_EMIT store.loaded(
        catalogue::IsrcSong(QStringLiteral("GBPLC0000001"), resolved, QStringLiteral("us")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 0);
    // The model leaves the filling to the access, which writes into the placeholder the row
    // already holds. One entry means it was asked once.
    EXPECT_EQ(access.calls, QStringList{QStringLiteral("fill GBPLC0000001")});
    EXPECT_EQ(model.data(model.index(0), SongListModel::TitleRole).toString(),
              QStringLiteral("Song 31"));
    // Now indexed by its id.
    Q_EMIT store.songRating({QStringLiteral("31"), 1, std::nullopt, {}, {}});
    // This rating names only id 31, which the row got from the lookup, so a second signal proves
    // that the model indexed the row anew after the fill.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(model.data(model.index(0), SongListModel::RatingRole).toLongLong(), 1);
}

// Starts from a playable song and lets spoil break one thing. The filter mark is separate from the
// greying: a song without a duration is greyed and cannot play, yet has no mark.
struct SongListPlayableCase {
    const char *name;
    std::function<void(apple::Song &)> spoil;
    bool canPlay;
    bool greyed;
    SongFilterMark filter;
};

TEST_F(SongListModelTest, RowsThatCannotPlayAreGreyedAndMarked) {
    const SongListPlayableCase cases[] = {
        {"playable", [](apple::Song &) {}, true, false, SongFilterMark::none},
        // Greyed while it is resolved into the user's storefront.
        {"otherStorefront", [](apple::Song &s) { s.currentStoreFront = QStringLiteral("de"); },
         false, true, SongFilterMark::resolving},
        {"unavailable", [](apple::Song &s) { s.loadedIsrc = apple::LoadedState::unavailable; },
         false, true, SongFilterMark::unavailable},
        {"noDuration", [](apple::Song &s) { s.attributes->durationInMillis.reset(); }, false, true,
         SongFilterMark::none},
        {"noPlayParams", [](apple::Song &s) { s.attributes->playParams.reset(); }, false, true,
         SongFilterMark::none},
    };
    std::vector<SongListEntry> rows;
    int n = 0;
    for (const SongListPlayableCase &c : cases) {
        ++n;
        const apple::SongPtr song =
            songListTestSong(QString::number(n), QStringLiteral("GBPLY000000%1").arg(n));
        // Spoiled before the model gets the rows, since a change made straight to a song sends no
        // signal.
        c.spoil(*song);
        rows.push_back({song});
    }
    model.setSongs(rows);
    // Rows were added in the order of the cases, so a row number is also the index of its case.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const SongListPlayableCase &c = cases[row];
        EXPECT_EQ(model.data(model.index(row), SongListModel::CanPlayRole).toBool(), c.canPlay)
            << c.name;
        EXPECT_EQ(model.data(model.index(row), SongListModel::GreyedRole).toBool(), c.greyed)
            << c.name;
        EXPECT_EQ(model.filterMark(row), c.filter) << c.name;
    }
}

TEST_F(SongListModelTest, RolesStartAfterTheUserRole) {
    // Roles below Qt::UserRole belong to Qt, so the model's own roles must stay above them.
    EXPECT_EQ(SongListModel::SongRole, Qt::UserRole + 1);
    const QHash<int, QByteArray> names = model.roleNames();
    EXPECT_EQ(names.value(SongListModel::SongRole), QByteArray("song"));
    EXPECT_EQ(names.value(SongListModel::RatingRole), QByteArray("rating"));
}

} // namespace
} // namespace lirva::app::components::song
