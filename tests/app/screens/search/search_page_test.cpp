/*
 * Drives the search page by key presses against a fake catalogue that answers after 50 virtual
 * milliseconds and notes each request. A query goes from the page's field to the shared search
 * bloc, on to one bloc per kind, and through the provider to the fake, whose JSON comes back as
 * rows. The bloc and the chosen tab belong to the fixture, not to the page, so a page opened a
 * second time finds the last query and tab. Time moves only when a test steps the scheduler, so a
 * test must settle before it reads results.
 */
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/search_provider.h"
#include "app/catalogue/song_store.h"
#include "app/components/expandable_search.h"
#include "app/components/segmented_control.h"
#include "app/components/song/list/song_list_model.h"
#include "app/screens/search/search_page.h"
#include "app/services/network/https/https_exception.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::screens::search {
namespace {

using apple::Json;
using catalogue::SearchType;

// A result of the fake catalogue: "tide" finds 30 of every kind, "glass"
// three albums only, "reef" two artists and two playlists, "fail" fails,
// anything else finds nothing.
Json searchPageItem(SearchType type, int index) {
    const std::string id = std::to_string(700450001 + index);
    const char *names[] = {"Harbor", "Salt", "Moon", "Drift", "Echo", "Shell", "Reef", "Pier"};
    // The eight words repeat, and the number keeps names unique: index 9 gives "Tide Salt 9".
    const std::string name = std::string("Tide ") + names[index % 8] + " " + std::to_string(index);
    // Every kind gets the same attributes, also those only songs need. The isrc differs by index
    // (20 gives "QZFKE26S1020"), so that a single row can be found by its key.
    Json attributes{{"name", name},
                    {"genreNames", Json::array({"Pop"})},
                    {"artistName", "Tide Pool Choir"},
                    {"albumName", "Tidal Glass"},
                    {"durationInMillis", 180000},
                    {"isrc", "QZFKE26S" + std::to_string(1000 + index)},
                    {"playParams", {{"id", id}, {"kind", "song"}}},
                    {"artwork",
                     {{"url", "https://art.example/" + id + "/{w}x{h}bb.png"},
                      {"width", 600},
                      {"height", 600},
                      {"bgColor", index % 2 == 0 ? "24364f" : "503040"}}}};
    if (type == SearchType::playlists) {
        attributes["curatorName"] = "Lirva";
    }
    return {{"id", type == SearchType::playlists ? "pl.search" + id : id},
            {"type", catalogue::searchTypeName(type).toStdString()},
            {"attributes", attributes}};
}

// A current play the test sets: the song and whether it plays.
class SearchPagePlayingHost final : public components::song::SongCardHost {
public:
    // Both fields are set before the signal, because directly connected slots read them back while
    // it is being emitted. A null song means there is no current play.
    void setCurrent(apple::SongPtr song, services::common::PlayerStateType state) {
        current_ = std::move(song);
        state_ = state;
        emit currentPlayChanged();
    }
    // Depends on the song alone, not on the state: a paused song is still the current play.
    [[nodiscard]] bool hasCurrentPlay() const override { return current_ != nullptr; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current_; }
    [[nodiscard]] services::common::PlayerStateType playerState() const override { return state_; }
    // The actions from here on do nothing; the tests only need the host to tell what is playing.
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }

private:
    apple::SongPtr current_;
    services::common::PlayerStateType state_ = services::common::PlayerStateType::stop;
};

class SearchPageTest : public ::testing::Test {
protected:
    // The fake runs as a coroutine that uses the fixture through `this` after its sleep, so the
    // fixture must outlive every answer still on its way.
    SearchPageTest()
        : provider([this](QString, QString query, SearchType type,
                          QString offset) -> QCoro::Task<catalogue::SearchModel> {
            // Noted before the sleep, so a request counts from the moment it is made. An entry
            // reads "tide/albums".
            asked.push_back(query + QLatin1Char('/') + catalogue::searchTypeName(type));
            // The delay leaves a span in which the page is still searching; TearDown steps by the
            // same amount.
            co_await scheduler.sleepAsync(50);
            // Thrown after the sleep, so the failure arrives late like an answer would. With
            // `failing` off the same query succeeds but finds nothing.
            if (query == QStringLiteral("fail") && failing) {
                throw services::network::UnexpectedResponseException();
            }
            Json data = Json::array();
            // toInt gives 0 for text that is no number, so a request without an offset starts at
            // the first item.
            const int from = offset.toInt();
            const int total = query == QStringLiteral("tide")                                  ? 30
                              : query == QStringLiteral("glass") && type == SearchType::albums ? 3
                              : query == QStringLiteral("reef") &&
                                      (type == SearchType::artists || type == SearchType::playlists)
                                  ? 2
                                  : 0;
            // Pages hold 24 items. "tide" gives items 0 to 23 first, then 24 to 29 from offset 24.
            for (int i = from; i < std::min(total, from + 24); ++i) {
                data.push_back(searchPageItem(type, i));
            }
            Json part{{"data", data}};
            // The next link is present only while items remain: 0 + 24 is below 30, but 24 + 24 is
            // not. That is how a kind comes to its end.
            if (from + 24 < total) {
                part["next"] = "/v1/catalog/us/search?offset=" + std::to_string(from + 24);
            }
            co_return catalogue::SearchModel::fromJson(
                {{catalogue::searchTypeName(type).toStdString(), part}}, "us");
        })
        , tiles(theme) {
        std::array<std::shared_ptr<catalogue::TypeSearchBloc>, catalogue::kSearchTypeCount> blocs;
        for (const SearchType type :
             {SearchType::artists, SearchType::albums, SearchType::songs, SearchType::playlists}) {
            // The slot is the kind's enum value, so the order of the list above does not matter,
            // but a kind missing there would leave a null bloc. Each bloc keeps a plain pointer to
            // the provider.
            blocs[static_cast<std::size_t>(type)] =
                std::make_shared<catalogue::TypeSearchBloc>(catalogue::TypeSearchBloc::Deps{
                    type, &provider, []() { return QStringLiteral("us"); }, {}});
        }
        bloc = std::make_shared<catalogue::SearchBloc>(blocs);
    }

    // Each call makes a new page over the same bloc and chosen tab, which is how the tests play
    // leaving the page and coming back. The page points into the fixture and has to go before it.
    std::unique_ptr<SearchPage> open(QSize size, Qt::LayoutDirection direction = Qt::LeftToRight) {
        SearchResultsDeps results{.ui = {theme, scheduler},
                                  .songs = &songs,
                                  .songStore = &songStore,
                                  .host = &host,
                                  .playSong = {},
                                  .cards = {.ui = {theme, scheduler}, .factory = &tiles},
                                  .artistRow = {}};
        auto page =
            std::make_unique<SearchPage>(SearchPageDeps{bloc, std::move(results), chosenTab});
        // Direction and size are set before the page is shown, so that its first layout is already
        // the wanted one.
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        settle();
        return page;
    }

    // 300 virtual milliseconds: enough for the fake's 50, but short of the 600 the page waits
    // after a key. Tests that settle after typing therefore press Return first to search at once.
    void settle() {
        for (int turn = 0; turn < 30; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    // The fake's answers still on their way at a test's end (a page that
    // asked for more as it went) come before the blocs go: asleep on this
    // clock, they and the handlers awaiting them would wait for ever.
    void TearDown() override {
        // Exactly the fake's delay, so even a request made at the last moment comes due. A longer
        // sleep in the fake needs a longer step here.
        scheduler.advance(50);
        QCoreApplication::processEvents();
    }

    static QLineEdit *lineOf(SearchPage &page) { return page.field()->findChild<QLineEdit *>(); }

    // Keys go in at the caret and replace only what is selected: "tid" and then "e" makes "tide".
    // To start a new query over an old one, call selectAll first.
    void type(SearchPage &page, const QString &text) {
        QLineEdit *line = lineOf(page);
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // blocs point to the provider, and the provider's fake sleeps on the scheduler.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    catalogue::SearchProvider provider;
    components::cards::ArtworkTileFactory tiles;
    std::shared_ptr<catalogue::SearchBloc> bloc;
    ResourcePageSongs songs;
    catalogue::SongStore songStore;
    SearchPagePlayingHost host;
    // The requests in the order made, as "query/kind". Tests clear it just before the step they
    // want to watch.
    QStringList asked;
    bool failing = true;
    // Shared with each page opened, so the pick outlives the page that made it. The optional
    // inside is empty until there is a choice.
    std::shared_ptr<std::optional<SearchTabChoice>> chosenTab =
        std::make_shared<std::optional<SearchTabChoice>>();
};

TEST_F(SearchPageTest, TypingSearchesOnly600MillisecondsAfterTheLastKey) {
    auto page = open(QSize(1024, 768));
    asked.clear();
    type(*page, QStringLiteral("tid"));
    // The later key must start the wait anew: 999 ms after the first keys, but 599 after the last,
    // still nothing is asked. One more millisecond makes it 600.
    scheduler.advance(400);
    type(*page, QStringLiteral("e"));
    scheduler.advance(599);
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
    // The page counts as searching already during the wait, before any request is made.
    EXPECT_TRUE(page->isSearching());
    scheduler.advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("tide/artists"), QStringLiteral("tide/albums"),
                                  QStringLiteral("tide/songs"), QStringLiteral("tide/playlists")}));
    settle();
    EXPECT_TRUE(page->isRevealed());
    EXPECT_FALSE(page->isSearching());
    // Only the first page of the 30 songs has come.
    EXPECT_EQ(page->results(SearchType::songs)->shownCount(), 24);
}

// Return on the query already shown goes on with each kind's next page
// (what was paged stays, a kind that has ended asks nothing); another query
// starts over in every kind.
TEST_F(SearchPageTest, ReturnGoesOnWithTheQueryShownAndStartsANewOneOver) {
    auto page = open(QSize(1024, 768));
    type(*page, QStringLiteral("tide"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    // Brings the artists from 24 to 30 and so to their end, while the other kinds still have a
    // page left.
    page->results(SearchType::artists)->loadMore();
    settle();
    EXPECT_EQ(page->results(SearchType::artists)->shownCount(), 30);
    asked.clear();
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    // The artists are missing because they have ended. The other three go on from offset 24, which
    // brings songs to 30 below.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("tide/albums"), QStringLiteral("tide/songs"),
                                  QStringLiteral("tide/playlists")}));
    EXPECT_EQ(page->results(SearchType::artists)->shownCount(), 30);
    EXPECT_EQ(page->results(SearchType::songs)->shownCount(), 30);
    asked.clear();
    // Makes the query "tides", for which the fake has nothing: all four kinds are asked and the
    // artists fall from 30 to 0.
    type(*page, QStringLiteral("s"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(page->results(SearchType::artists)->shownCount(), 0);
}

// The page opened again holds the last query; the keyboard coming into its
// field (Tab, a shortcut, the page's own focus) and typing replaces it, and
// its caret waits at the end ("Low Sun" became "Low SunNachtzug").
struct KeptQueryCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    Qt::FocusReason reason;
};

class SearchKeptQueryTest
    : public SearchPageTest
    , public ::testing::WithParamInterface<KeptQueryCase> {};

TEST_P(SearchKeptQueryTest, TypingOverTheKeptQueryReplacesIt) {
    {
        // This page is gone at the end of the block; the query lives on in the bloc.
        auto page = open(QSize(1024, 768));
        type(*page, QStringLiteral("Nachtzug"));
        QTest::keyClick(lineOf(*page), Qt::Key_Return);
        settle();
    }
    // Another window takes the focus, so that the reopened page is not simply left with it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.setFocus();
    auto back = open(QSize(1024, 768));
    QLineEdit *line = lineOf(*back);
    ASSERT_EQ(line->text(), QStringLiteral("Nachtzug"));
    EXPECT_EQ(line->cursorPosition(), 8);
    // A widget has the focus only while its window is the active one; without this the focus
    // change below would not reach the field.
    QApplication::setActiveWindow(back.get());
    // The keyboard comes into the field from elsewhere in the window.
    line->clearFocus();
    // Setting the focus on a field that already has it does nothing, so the field must be without
    // it for the reason to count.
    ASSERT_FALSE(line->hasFocus());
    line->setFocus(GetParam().reason);
    QTest::keyClicks(line, QStringLiteral("Low Sun"));
    EXPECT_EQ(line->text(), QStringLiteral("Low Sun"));
    // Seven characters are the new text alone; appended to the eight of "Nachtzug" they would put
    // the caret at 15.
    EXPECT_EQ(line->cursorPosition(), 7);
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchKeptQueryTest,
                         ::testing::Values(KeptQueryCase{"Tab", Qt::TabFocusReason},
                                           KeptQueryCase{"Shortcut", Qt::ShortcutFocusReason},
                                           KeptQueryCase{"Backtab", Qt::BacktabFocusReason},
                                           KeptQueryCase{"ThePagesOwnFocus", Qt::OtherFocusReason}),
                         [](const ::testing::TestParamInfo<KeptQueryCase> &info) {
                             return info.param.name;
                         });

TEST_F(SearchPageTest, FailureShowsTheErrorNotNoResults) {
    auto page = open(QSize(1024, 768));
    type(*page, QStringLiteral("fail"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    // The failure is shown in each kind's own results as well as on the page, and must not be
    // taken for an empty answer.
    EXPECT_EQ(page->results(SearchType::songs)->shownView(), QStringLiteral("search_error"));
    EXPECT_FALSE(page->noResultsQuery().has_value());
    EXPECT_TRUE(page->hasFailed());
    // The same query again, once the catalogue answers.
    failing = false;
    // Sent straight to the bloc, without typing. The answer now holds no items, so only the
    // failure is checked to be gone.
    bloc->emplace<catalogue::ReLoadSearchEvent>();
    settle();
    EXPECT_FALSE(page->hasFailed());
}

TEST_F(SearchPageTest, QueryWithoutResultsShowsTheNoResultsPrompt) {
    auto page = open(QSize(1024, 768));
    type(*page, QStringLiteral("qqq"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    EXPECT_FALSE(page->isRevealed());
    EXPECT_EQ(page->noResultsQuery(), QStringLiteral("qqq"));
}

// ---- which result tab is shown ----

struct SearchTabCase {
    const char *name;
    const char *query;
    SearchType shown;
};

class SearchTabTest
    : public SearchPageTest
    , public ::testing::WithParamInterface<SearchTabCase> {};

// An album's name finds only albums: the page opens their tab, not an
// empty songs tab; the first kind in tab order with results wins.
TEST_P(SearchTabTest, OpensTheFirstTabWithResults) {
    auto page = open(QSize(1024, 768));
    type(*page, QString::fromLatin1(GetParam().query));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    // Asserted, because the shown tab means nothing while the results are still hidden.
    ASSERT_TRUE(page->isRevealed());
    EXPECT_EQ(page->shownType(), GetParam().shown);
    EXPECT_GT(page->results(GetParam().shown)->shownCount(), 0);
}

// The tabs stand in the order songs, playlists, albums, artists. "reef" finds playlists and
// artists, so playlists win; "glass" has nothing in the first two and lands on albums.
INSTANTIATE_TEST_SUITE_P(
    Queries, SearchTabTest,
    ::testing::Values(SearchTabCase{"every_kind", "tide", SearchType::songs},
                      SearchTabCase{"albums_only", "glass", SearchType::albums},
                      SearchTabCase{"artists_and_playlists", "reef", SearchType::playlists}),
    [](const ::testing::TestParamInfo<SearchTabCase> &info) {
        return std::string(info.param.name);
    });

// A query whose results are on another tab than the one shown moves there
// once; a tab the user then picks stays, also when the page is opened
// again (back from the album a tile opened).
TEST_F(SearchPageTest, TheChosenTabIsKeptOnReturn) {
    {
        auto page = open(QSize(1024, 768));
        type(*page, QStringLiteral("tide"));
        QTest::keyClick(lineOf(*page), Qt::Key_Return);
        settle();
        EXPECT_EQ(page->shownType(), SearchType::songs);
        // Index 3 is the artists tab. Setting it on the tabs' controller stands in for the user's
        // click.
        page->tabs()->controller().setIndex(3);
        settle();
        EXPECT_EQ(page->shownType(), SearchType::artists);
        // The same query's next answer does not move the tab.
        QTest::keyClick(lineOf(*page), Qt::Key_Return);
        settle();
        EXPECT_EQ(page->shownType(), SearchType::artists);
    }
    // The new page gets the same bloc and chosen tab, so it shows results at once, with no key
    // pressed.
    auto back = open(QSize(1024, 768));
    EXPECT_TRUE(back->isRevealed());
    EXPECT_EQ(back->shownType(), SearchType::artists);
    // A new query the chosen tab has nothing for opens one that has.
    lineOf(*back)->selectAll();
    // Typed over the selection, so the query is "glass" alone. It has no artists but three albums,
    // hence the move to albums.
    type(*back, QStringLiteral("glass"));
    QTest::keyClick(lineOf(*back), Qt::Key_Return);
    settle();
    EXPECT_EQ(back->shownType(), SearchType::albums);
}

// A tab the user picked for a query stays even where it finds nothing.
TEST_F(SearchPageTest, AnEmptyTabTheUserPickedStays) {
    auto page = open(QSize(1024, 768));
    type(*page, QStringLiteral("glass"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    ASSERT_EQ(page->shownType(), SearchType::albums);
    // Index 0 is songs, which "glass" has none of. The pick is made for this very query, so Return
    // on it must not move the tab back to albums.
    page->tabs()->controller().setIndex(0);
    settle();
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->shownType(), SearchType::songs);
}

// The row of the song now playing carries the playing mark, as on the album
// page: it follows the current play, a paused song shows the paused mark, the
// mark stays on its row when the next page comes, and a new query's rows show
// it again when the song is among them.
TEST_F(SearchPageTest, ThePlayingSongsRowIsMarked) {
    using components::song::SongListModel;
    using components::song::SongPlayMark;
    using services::common::PlayerStateType;
    auto page = open(QSize(1024, 768));
    type(*page, QStringLiteral("tide"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    auto *list = page->findChild<QListView *>(QStringLiteral("search_songs_list"));
    ASSERT_NE(list, nullptr);
    // Marks are read from the model's role, the data behind the row, rather than from painted
    // pixels.
    const auto markOf = [list](int row) {
        return static_cast<SongPlayMark>(
            list->model()->index(row, 0).data(SongListModel::PlayMarkRole).toInt());
    };
    const auto songAt = [list](int row) {
        return list->model()->index(row, 0).data(SongListModel::SongRole).value<apple::SongPtr>();
    };
    EXPECT_EQ(markOf(2), SongPlayMark::none);
    // No settle follows: the mark has to change while the host's signal is being handled.
    host.setCurrent(songAt(2), PlayerStateType::play);
    EXPECT_EQ(markOf(2), SongPlayMark::playing);
    EXPECT_EQ(markOf(1), SongPlayMark::none);
    EXPECT_EQ(markOf(3), SongPlayMark::none);
    // The row is painted again when the mark changes.
    int repainted = -1;
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list,
                     [&repainted](const QModelIndex &from, const QModelIndex &to) {
                         // A change counts when its range covers row 5: 5 to 5 or 0 to 23 does, 2
                         // to 2 does not.
                         if (from.row() <= 5 && to.row() >= 5) {
                             repainted = 5;
                         }
                     });
    host.setCurrent(songAt(5), PlayerStateType::pause);
    EXPECT_EQ(repainted, 5);
    EXPECT_EQ(markOf(2), SongPlayMark::none);
    EXPECT_EQ(markOf(5), SongPlayMark::paused);
    // Adds rows 24 to 29. The mark must stay on row 5 and not be lost as the list grows.
    page->results(SearchType::songs)->loadMore();
    settle();
    EXPECT_EQ(list->model()->rowCount(), 30);
    EXPECT_EQ(markOf(5), SongPlayMark::paused);
    // Row 27 came only with the second page, so this shows that later rows are marked too.
    host.setCurrent(songAt(27), PlayerStateType::play);
    EXPECT_EQ(markOf(27), SongPlayMark::playing);
    EXPECT_EQ(markOf(5), SongPlayMark::none);
    // The query again keeps the ended list as it is; the playing song is
    // found again.
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    EXPECT_EQ(list->model()->rowCount(), 30);
    host.setCurrent(songAt(0), PlayerStateType::play);
    EXPECT_EQ(markOf(0), SongPlayMark::playing);
    EXPECT_FALSE(
        test::saveScreenshot(*page, QStringLiteral("search/search_songs_playing")).isEmpty());
}

// A song picked in the mini player scrolls its row into view.
TEST_F(SearchPageTest, APickInTheMiniPlayerScrollsToItsRow) {
    using components::song::SongListModel;
    // The window is kept low so that row 20 starts below the visible part; in a tall one there
    // might be nothing to scroll.
    auto page = open(QSize(1024, 600));
    type(*page, QStringLiteral("tide"));
    QTest::keyClick(lineOf(*page), Qt::Key_Return);
    settle();
    auto *list = page->findChild<QListView *>(QStringLiteral("search_songs_list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // The key is read from the model, so the test does not depend on how it is made from the
    // song's isrc.
    const QString key = list->model()->index(20, 0).data(SongListModel::IsrcKeyRole).toString();
    ASSERT_FALSE(key.isEmpty());
    page->goToSong(key);
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    // visualRect is given in the viewport's coordinates, so the two can be compared directly. A
    // row only partly in view is enough.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->model()->index(20, 0))));
}

// Eight rounds of eight pictures, 64 files: the empty page, two prompts, four tabs, and an error
// after results.
TEST_F(SearchPageTest, PagesPictured) {
    const QList<QSize> sizes{QSize(599, 800), QSize(1280, 900)};
    // In the order of the tab control, since the loop below uses one index both to pick the tab
    // and to name the file.
    const QStringList tabs{QStringLiteral("songs"), QStringLiteral("playlists"),
                           QStringLiteral("albums"), QStringLiteral("artists")};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString name =
                    QStringLiteral("search/search_") + tone + u'_' + QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                // The bloc is shared by all rounds and still holds the last one's "fail"; an empty
                // query clears it before the page opens, so that the "_empty" picture is really
                // empty.
                bloc->emplace<catalogue::LoadSearchEvent>(QString());
                settle();
                auto page = open(size, direction);
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_empty")).isEmpty());
                for (const char *query : {"qqq", "fail"}) {
                    type(*page, QString::fromLatin1(query));
                    QTest::keyClick(lineOf(*page), Qt::Key_Return);
                    settle();
                    const QString state = QString::fromLatin1(query) == QStringLiteral("qqq")
                                              ? QStringLiteral("_no_results")
                                              : QStringLiteral("_error_prompt");
                    EXPECT_FALSE(test::saveScreenshot(*page, name + state).isEmpty());
                    // Without this the next query would be added to the last, as "qqqfail".
                    lineOf(*page)->clear();
                }
                type(*page, QStringLiteral("tide"));
                QTest::keyClick(lineOf(*page), Qt::Key_Return);
                settle();
                for (int tab = 0; tab < tabs.size(); ++tab) {
                    page->tabs()->controller().setIndex(tab);
                    settle();
                    EXPECT_FALSE(test::saveScreenshot(*page, name + u'_' + tabs[tab]).isEmpty());
                }
                // Here the failure comes after "tide" has filled the tabs, unlike the
                // "_error_prompt" picture, where nothing was found before it.
                lineOf(*page)->selectAll();
                type(*page, QStringLiteral("fail"));
                QTest::keyClick(lineOf(*page), Qt::Key_Return);
                settle();
                // The loop above ended on the artists tab; the error is pictured on songs in every
                // round.
                page->tabs()->controller().setIndex(0);
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(*page, name + QStringLiteral("_error")).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::search
