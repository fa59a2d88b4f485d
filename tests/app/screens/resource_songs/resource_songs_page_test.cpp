/*
 * Drives a songs page through its public calls and checks what follows: the header shrinks as the
 * list scrolls, rows and scroll survive a longer list, the next page is fetched near the end, the
 * first loading frame is held back, and loading rows give way to the empty line or to songs. Time
 * is virtual, so after each change a test settles the clock and the Qt events before it looks. The
 * fixture owns the theme, clock, store and host the page is built over. The parameterised suite
 * builds its page itself, because it must look before anything has settled.
 */
#include "app/catalogue/song_store.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/song/list/song_list_view.h"
#include "app/screens/resource_songs/resource_songs_page.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/components/song/list/song_list_test_support.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace lirva::app::screens::resource_songs {
namespace {

using components::song::songListTestSong;

// Handed to the page as its fallbackHeight option. The division is of integers: a window 900 high
// gives 300.
int resourceSongsTestHeight(QSize window) {
    return window.height() / 3;
}

// Covers the indexes from `from` up to, but not including, from + count. Index 0 gets the id "1"
// and the code "GBRES0000000", so ranges that do not overlap, such as (0, 100) and (100, 50),
// never repeat a song.
std::vector<apple::SongPtr> resourceSongsTestSongs(int from, int count) {
    std::vector<apple::SongPtr> songs;
    for (int index = from; index < from + count; ++index) {
        songs.push_back(
            songListTestSong(QString::number(index + 1),
                             QStringLiteral("GBRES%1").arg(index, 7, 10, QLatin1Char('0'))));
    }
    return songs;
}

class ResourceSongsPageTest : public ::testing::Test {
protected:
    // Builds the page, sizes it and shows it with no songs yet, then settles, so a test that calls
    // this starts from a page already laid out at that size.
    void open(QSize size) {
        page = std::make_unique<ResourceSongsPage>(
            ResourceSongsPageDeps{.ui = {theme, scheduler},
                                  .songs = songs,
                                  .songStore = songStore,
                                  .host = host,
                                  .rowArtwork = resourcePageRowArtwork()},
            ResourceSongsPageOptions{.listKey = QStringLiteral("test_tracks"),
                                     .sectionsKey = QStringLiteral("test_sections"),
                                     .noSongsKey = QStringLiteral("test_no_tracks"),
                                     .fallbackHeight = &resourceSongsTestHeight,
                                     .fetchMarginRows = 20,
                                     .desktopFrom = 769,
                                     .skeletonRowsDesktop = 33,
                                     .skeletonRowsNarrow = 11});
        page->resize(size);
        page->show();
        settle();
    }
    // Passes 50 virtual ms in five steps. The clock goes first in each turn so that events posted
    // by a timer are handled in the same turn, and a timer started by an event gets the next one.
    void settle() {
        for (int turn = 0; turn < 5; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }
    [[nodiscard]] QScrollBar *bar() const { return page->list()->verticalScrollBar(); }
    [[nodiscard]] components::resource_header::CollapsingResourceHeader *header() const {
        return page->header();
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    catalogue::SongStore songStore;
    ResourcePageSongs songs;
    ResourcePageHost host;
    // Declared last and so destroyed first, while the theme, scheduler, store and host it was
    // given still exist.
    std::unique_ptr<ResourceSongsPage> page;
};

TEST_F(ResourceSongsPageTest, ScrollingTheListCollapsesTheHeaderOverIt) {
    open(QSize(1280, 900));
    page->showSongs(resourceSongsTestSongs(0, 300));
    settle();
    const int expanded = header()->expandedHeight();
    // The first scroll below is expanded - 84, so a header no taller than 84 would give a scroll
    // that moves nothing. From 300, say, a scroll of 216 leaves 84, which is 28 px above the
    // pinned height of 56.
    ASSERT_GT(expanded, 56 + 28);
    const int row = page->rowHeight();
    const QRect listBefore = page->list()->geometry();
    // The first row starts 8 px under the expanded header.
    EXPECT_EQ(page->list()->visualRect(page->list()->songs().index(0)).top(), expanded + 8);
    bar()->setValue(expanded - 56 - 28);
    EXPECT_EQ(header()->currentExtent(), 56 + 28);
    EXPECT_DOUBLE_EQ(header()->glassProgress(), 0.5);
    // In list coordinates row 40 starts after the header, the 8 px gap and forty rows, so this
    // scroll brings its top edge to y = 0. The lookup below uses y = 1 to land just inside it.
    bar()->setValue(expanded + 8 + 40 * row);
    EXPECT_EQ(header()->currentExtent(), 56);
    EXPECT_DOUBLE_EQ(header()->glassProgress(), 1.0);
    // Row 40 is at the top of the list, under the pinned toolbar.
    EXPECT_EQ(page->list()->indexAt(QPoint(20, 1)).row(), 40);
    // Only the header moved: the list kept its place in the page.
    EXPECT_EQ(page->list()->geometry(), listBefore);
    EXPECT_EQ(page->rowCount(), 300);
}

// The list takes the keyboard on its way to the rows: a screen reader
// hears it named, where it heard a nameless list.
TEST_F(ResourceSongsPageTest, TheSongListIsNamedForScreenReaders) {
    open(QSize(1280, 900));
    page->showSongs(resourceSongsTestSongs(0, 3));
    settle();
    EXPECT_EQ(page->list()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Songs"));
}

TEST_F(ResourceSongsPageTest, AListThatGrewKeepsItsRowsAndItsScroll) {
    open(QSize(1280, 900));
    const std::vector<apple::SongPtr> first = resourceSongsTestSongs(0, 100);
    page->showSongs(first);
    settle();
    const QModelIndex kept = page->list()->songs().index(10);
    bar()->setValue(2000);
    // The longer list begins with the very same SongPtr values and adds 50 at the end. Entry 10
    // and the 2000 px scroll mean the same before and after, so both can be compared directly.
    std::vector<apple::SongPtr> grown = first;
    for (const apple::SongPtr &song : resourceSongsTestSongs(100, 50)) {
        grown.push_back(song);
    }
    page->showSongs(grown);
    settle();
    EXPECT_EQ(page->rowCount(), 150);
    EXPECT_EQ(bar()->value(), 2000);
    EXPECT_TRUE(QPersistentModelIndex(kept).isValid());
    EXPECT_EQ(page->list()->songs().entryAt(10).song, first[10]);
}

TEST_F(ResourceSongsPageTest, TheNextPageComesAsTheUserScrollsNearTheEnd) {
    open(QSize(1280, 900));
    int asked = 0;
    page->showSongs(resourceSongsTestSongs(0, 100),
                    [this, &asked](int loaded) -> QCoro::Task<components::song::SongListPage> {
                        // The count shows whether the page asked at all and whether it asked
                        // twice. `loaded` is how many songs the list has, 100 here, so the answer
                        // continues with the indexes 100 to 199.
                        ++asked;
                        components::song::SongListPage next;
                        for (const apple::SongPtr &song : resourceSongsTestSongs(loaded, 100)) {
                            next.entries.push_back({song, 1});
                        }
                        // Marks the end of the list. The last scroll in the test goes to the very
                        // bottom and the count must still be 1.
                        next.last = true;
                        co_return next;
                    });
    settle();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page->rowCount(), 100);
    // 30 rows short of the end: outside the 20-row margin.
    bar()->setValue(bar()->maximum() - 30 * page->rowHeight());
    settle();
    EXPECT_EQ(asked, 0);
    // Ten rows short of the end lies inside the margin of 20, so this scroll must trigger the one
    // load.
    bar()->setValue(bar()->maximum() - 10 * page->rowHeight());
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page->rowCount(), 200);
    // The maximum is read again here because the list has doubled since the last scroll.
    bar()->setValue(bar()->maximum());
    settle();
    EXPECT_EQ(asked, 1);
}

struct ResourceSongsFirstFrameCase {
    // Printed when a case fails, and turned into the suffix of the test's name further down.
    const char *name;
    // What comes after the page opened loading, and when (virtual ms).
    int afterMs;
    // The call made on the page after the wait: showSongs, showNoSongs, clearSongs (used for the
    // error case) or none.
    enum class Then {
        songs,
        noSongs,
        clear,
        nothing
    } then;
    // The page is painted once that happened.
    bool painted;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const ResourceSongsFirstFrameCase &c) {
    return out << c.name;
}

class ResourceSongsFirstFrame
    : public ResourceSongsPageTest
    , public ::testing::WithParamInterface<ResourceSongsFirstFrameCase> {};

// A page that opens loading is not painted (neither by its window nor by
// render) until what it opened for comes, for 150 ms at most; later
// loadings paint their loading rows at once.
TEST_P(ResourceSongsFirstFrame, TheLoadingFrameWaitsForTheSongsForAWhile) {
    const ResourceSongsFirstFrameCase &c = GetParam();
    // Not built with open(), which shows the page before it is loading and lets 50 virtual ms go
    // by. Here showLoading must come before show, and the wait must be counted from zero.
    page = std::make_unique<ResourceSongsPage>(
        ResourceSongsPageDeps{.ui = {theme, scheduler},
                              .songs = songs,
                              .songStore = songStore,
                              .host = host,
                              .rowArtwork = resourcePageRowArtwork()},
        ResourceSongsPageOptions{.listKey = QStringLiteral("test_tracks"),
                                 .fallbackHeight = &resourceSongsTestHeight,
                                 .desktopFrom = 769,
                                 .skeletonRowsDesktop = 33,
                                 .skeletonRowsNarrow = 11});
    page->showLoading();
    page->resize(1280, 900);
    page->show();
    // With updates disabled a QWidget is not painted, so this flag stands for whether the frame is
    // held back.
    EXPECT_FALSE(page->updatesEnabled());
    scheduler.advance(c.afterMs);
    using Then = ResourceSongsFirstFrameCase::Then;
    switch (c.then) {
    case Then::songs:
        page->showSongs(resourceSongsTestSongs(0, 3));
        break;
    case Then::noSongs:
        page->showNoSongs();
        break;
    case Then::clear:
        page->clearSongs();
        break;
    case Then::nothing:
        break;
    }
    EXPECT_EQ(page->updatesEnabled(), c.painted);
    // Loading again once the page has shown itself paints at once.
    page->showLoading();
    if (c.painted) {
        EXPECT_TRUE(page->updatesEnabled());
    }
    // For the case still waiting at 149 ms this reaches 299 ms, long enough even if the second
    // showLoading had begun a new wait of 150.
    scheduler.advance(150);
    EXPECT_TRUE(page->updatesEnabled());
}

// The last two cases stand on either side of the limit: at 149 ms the frame is still held, at 150
// it is painted though nothing came.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceSongsFirstFrame,
    ::testing::Values(ResourceSongsFirstFrameCase{"songs soon", 20,
                                                  ResourceSongsFirstFrameCase::Then::songs, true},
                      ResourceSongsFirstFrameCase{"no songs soon", 20,
                                                  ResourceSongsFirstFrameCase::Then::noSongs, true},
                      ResourceSongsFirstFrameCase{"an error soon", 20,
                                                  ResourceSongsFirstFrameCase::Then::clear, true},
                      ResourceSongsFirstFrameCase{
                          "nothing yet", 149, ResourceSongsFirstFrameCase::Then::nothing, false},
                      ResourceSongsFirstFrameCase{"nothing for the whole wait", 150,
                                                  ResourceSongsFirstFrameCase::Then::nothing,
                                                  true}),
    [](const ::testing::TestParamInfo<ResourceSongsFirstFrameCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here, so "songs soon" becomes
        // "songs_soon". The cast is needed because std::isalnum is undefined for negative char
        // values.
        std::string name = info.param.name;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST_F(ResourceSongsPageTest, LoadingRowsFollowTheWidthAndTheEmptyLineReplacesThem) {
    open(QSize(1280, 900));
    page->showLoading();
    // The width 1280 is at or above desktopFrom (769) and gets the 33 desktop rows; 599 is below
    // it and gets 11. Loading rows do not count as songs, so rowCount stays 0.
    EXPECT_EQ(page->list()->skeletonRows(), 33);
    EXPECT_EQ(page->rowCount(), 0);
    page->resize(599, 900);
    settle();
    page->showLoading();
    EXPECT_EQ(page->list()->skeletonRows(), 11);
    page->showNoSongs();
    settle();
    // The empty line is found by the noSongsKey option, which the page uses as its object name.
    // The same pointer is looked at again after songs arrive, so the label must be hidden then,
    // not deleted.
    auto *line = page->findChild<QLabel *>(QStringLiteral("test_no_tracks"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(page->list()->skeletonRows(), 0);
    page->showSongs(resourceSongsTestSongs(0, 3));
    settle();
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(page->rowCount(), 3);
}

} // namespace
} // namespace lirva::app::screens::resource_songs
