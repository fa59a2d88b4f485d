#include "app/catalogue/song_store.h"
#include "app/components/song/list/song_list_view.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/components/song/card/song_card_test_host.h"
#include "tests/app/components/song/list/song_list_test_support.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtGui/QAccessible>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace lirva::app::components::song {
namespace {

// Pages of 50 songs, each after 100 ms on the virtual clock; 500 in all.
QCoro::Task<SongListPage> songListViewTestPage(utils::VirtualScheduler *scheduler, int *asked,
                                               int loaded) {
    ++*asked;
    co_await scheduler->sleepAsync(100);
    SongListPage page;
    for (int index = loaded; index < loaded + 50; ++index) {
        page.entries.push_back(
            {songListTestSong(QString::number(index + 1),
                              QStringLiteral("GBVIEW%1").arg(index, 6, 10, QLatin1Char('0')))});
    }
    page.last = loaded + 50 >= 500;
    co_return page;
}

class SongListViewTest : public ::testing::Test {
protected:
    void build(int viewRows, int room = 0) {
        view =
            std::make_unique<SongListView>(ui, SongListDeps{access, store, host}, SongRowOptions{},
                                           nullptr, [](QString, int edge) -> QCoro::Task<QImage> {
                                               QImage image(edge, edge, QImage::Format_RGB32);
                                               image.fill(Qt::gray);
                                               co_return image;
                                           });
        view->setHeaderRoom(room);
        view->resize(480, viewRows * view->rowHeight());
        view->show();
    }
    void page() {
        view->songs().setSource(
            [this](int loaded) { return songListViewTestPage(&scheduler, &asked, loaded); });
    }
    // Lets a page that was asked for arrive, and the view lay it out.
    void arrive() {
        scheduler.advance(100);
        ASSERT_TRUE(test::pumpUntil([this] { return !view->songs().isFetching(); }, scheduler));
        settle();
    }
    // The view's layout and the calls it queued run.
    static void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    QScrollBar *bar() const { return view->verticalScrollBar(); }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    catalogue::SongStore store;
    SongListTestAccess access;
    SongCardTestHost host;
    std::unique_ptr<SongListView> view;
    int asked = 0;
};

TEST_F(SongListViewTest, AnEmptyListAsksForItsFirstPageAndStopsOnceTheViewIsFull) {
    build(10);
    page();
    ASSERT_TRUE(test::pumpUntil([this] { return asked == 1; }, scheduler));
    arrive();
    EXPECT_EQ(view->songs().rowCount(), 50);
    // 50 rows fill a view of 10: nothing more until the user scrolls.
    scheduler.advance(1000);
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view->songs().rowCount(), 50);
}

struct SongListViewFetchCase {
    const char *name;
    // The list asks this many rows before its end.
    int marginRows;
    // The scroll bar is brought this many rows short of its end.
    int rowsShortOfEnd;
    int rowsAfter;
};

std::ostream &operator<<(std::ostream &out, const SongListViewFetchCase &c) {
    return out << c.name;
}

class SongListViewFetch
    : public SongListViewTest
    , public ::testing::WithParamInterface<SongListViewFetchCase> {};

TEST_P(SongListViewFetch, ScrollingTowardTheEndFetchesTheNextPage) {
    const SongListViewFetchCase &c = GetParam();
    build(10);
    view->setFetchMargin(c.marginRows);
    page();
    ASSERT_TRUE(test::pumpUntil([this] { return asked == 1; }, scheduler));
    arrive();
    ASSERT_EQ(view->songs().rowCount(), 50);
    ASSERT_EQ(bar()->maximum(), 40 * view->rowHeight());
    bar()->setValue(bar()->maximum() - c.rowsShortOfEnd * view->rowHeight());
    arrive();
    EXPECT_EQ(view->songs().rowCount(), c.rowsAfter);
    EXPECT_EQ(asked, c.rowsAfter / 50);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongListViewFetch,
    ::testing::Values(SongListViewFetchCase{"at the end, no margin", 0, 0, 100},
                      SongListViewFetchCase{"one row short, no margin", 0, 1, 50},
                      SongListViewFetchCase{"within the margin", 20, 15, 100},
                      SongListViewFetchCase{"on the margin", 20, 20, 100},
                      SongListViewFetchCase{"short of the margin", 20, 35, 50}),
    [](const ::testing::TestParamInfo<SongListViewFetchCase> &info) {
        std::string name = info.param.name;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST_F(SongListViewTest, AWholeListIsFetchedOnlyAsFarAsTheUserScrolls) {
    build(10);
    view->setFetchMargin(20);
    page();
    ASSERT_TRUE(test::pumpUntil([this] { return asked == 1; }, scheduler));
    arrive();
    for (int turn = 0; turn < 20 && bar()->value() < bar()->maximum(); ++turn) {
        bar()->setValue(bar()->maximum());
        arrive();
    }
    EXPECT_EQ(view->songs().rowCount(), 500);
    EXPECT_EQ(asked, 10);
    // The last page said so: the end asks no more.
    bar()->setValue(0);
    bar()->setValue(bar()->maximum());
    arrive();
    EXPECT_EQ(asked, 10);
}

TEST_F(SongListViewTest, TheRoomAndTheFooterScrollWithTheRows) {
    build(10, 300);
    const int row = view->rowHeight();
    std::vector<SongListEntry> entries;
    for (int index = 0; index < 30; ++index) {
        entries.push_back(
            {songListTestSong(QString::number(index + 1),
                              QStringLiteral("GBROOM%1").arg(index, 6, 10, QLatin1Char('0')))});
    }
    view->songs().setSongs(std::move(entries));
    auto *footer = new QLabel(QStringLiteral("Notes"));
    footer->setFixedHeight(120);
    view->setFooter(footer);
    settle();
    // 300 px of room, 30 rows, 120 px of footer, less the view's own height.
    EXPECT_EQ(bar()->maximum(), 300 + 30 * row + 120 - 10 * row);
    EXPECT_EQ(view->visualRect(view->songs().index(0)).top(), 300);
    EXPECT_FALSE(view->indexAt(QPoint(10, 299)).isValid());
    EXPECT_EQ(view->indexAt(QPoint(10, 300)).row(), 0);
    EXPECT_EQ(footer->geometry().top(), 300 + 30 * row);
    bar()->setValue(300 + 5 * row);
    settle();
    EXPECT_EQ(view->indexAt(QPoint(10, 0)).row(), 5);
    EXPECT_EQ(view->visualRect(view->songs().index(5)).top(), 0);
    EXPECT_EQ(footer->geometry().top(), 25 * row);
    // A shorter room keeps the rows where the reader left them.
    view->setHeaderRoom(100);
    EXPECT_EQ(view->indexAt(QPoint(10, 0)).row(), 5);
    EXPECT_EQ(bar()->maximum(), 100 + 30 * row + 120 - 10 * row);
}

// What lies under the rows ("No tracks", a playlist's notes) is read after
// them: the list's last child holds the footer's texts while it shows.
TEST_F(SongListViewTest, AReaderHearsTheFooterAfterTheRows) {
    build(10);
    std::vector<SongListEntry> entries;
    for (int index = 0; index < 3; ++index) {
        entries.push_back({songListTestSong(QString::number(index + 1),
                                            QStringLiteral("GBFOOT00000%1").arg(index))});
    }
    view->songs().setSongs(std::move(entries));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 3);
    auto *footer = new QLabel(QStringLiteral("Imported from a friend"));
    view->setFooter(footer);
    settle();
    ASSERT_EQ(list->childCount(), 4);
    EXPECT_EQ(list->child(2)->role(), QAccessible::ListItem);
    QAccessibleInterface *holder = list->child(3);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(list->indexOfChild(holder), 3);
    EXPECT_EQ(holder->parent(), list);
    // Beside the thin scroll bar that floats over the rows.
    QAccessibleInterface *text = nullptr;
    for (int index = 0; index < holder->childCount(); ++index) {
        if (holder->child(index)->object() == footer) {
            text = holder->child(index);
        }
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Imported from a friend"));
    EXPECT_EQ(text->parent(), holder);
    const QPoint onFooter = view->viewport()->mapToGlobal(footer->geometry().center());
    EXPECT_EQ(list->childAt(onFooter.x(), onFooter.y()), holder);
    footer->hide();
    EXPECT_EQ(list->childCount(), 3);
}

TEST_F(SongListViewTest, LoadingRowsHoldTheirPlaceUntilSongsCome) {
    build(10, 200);
    view->setSkeletonRows(33);
    settle();
    const int row = view->rowHeight();
    EXPECT_EQ(view->contentHeight(), 200 + 33 * row);
    EXPECT_FALSE(view->indexAt(QPoint(10, 210)).isValid());
    view->setSkeletonRows(0);
    EXPECT_EQ(view->contentHeight(), 200);
    EXPECT_EQ(bar()->maximum(), 0);
}

TEST_F(SongListViewTest, ScrollingToARowStopsUnderThePinnedHeader) {
    build(10, 300);
    view->setPinnedRoom(56);
    std::vector<SongListEntry> entries;
    for (int index = 0; index < 40; ++index) {
        entries.push_back(
            {songListTestSong(QString::number(index + 1),
                              QStringLiteral("GBPIN%1").arg(index, 6, 10, QLatin1Char('0')))});
    }
    view->songs().setSongs(std::move(entries));
    settle();
    const int row = view->rowHeight();
    EXPECT_EQ(view->scrollValueFor(12), 300 + 12 * row - 56);
    view->scrollTo(view->songs().index(12), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view->visualRect(view->songs().index(12)).top(), 56);
    // The first row is never asked to go above the top of the list.
    EXPECT_EQ(view->scrollValueFor(0), 300 - 56);
}

std::vector<SongListEntry> songListViewTestSongs(const std::vector<int> &numbers) {
    std::vector<SongListEntry> entries;
    for (const int number : numbers) {
        entries.push_back(
            {songListTestSong(QString::number(number),
                              QStringLiteral("GBFILT%1").arg(number, 6, 10, QLatin1Char('0')))});
    }
    return entries;
}

struct SongListViewFilterCase {
    const char *name;
    std::vector<int> shownRows;
    // The model's rows the view shows, top to bottom.
    std::vector<int> expected;
};

std::ostream &operator<<(std::ostream &out, const SongListViewFilterCase &c) {
    return out << c.name;
}

class SongListViewFilter
    : public SongListViewTest
    , public ::testing::WithParamInterface<SongListViewFilterCase> {};

// Hidden rows take no place: the rows a search leaves are painted one after
// another, exactly as a list holding only those songs paints them, and a
// point finds the shown row under it, never a hidden one.
TEST_P(SongListViewFilter, HiddenRowsAreNeitherPaintedNorHit) {
    const SongListViewFilterCase &c = GetParam();
    build(8, 40);
    view->songs().setSongs(songListViewTestSongs({1, 2, 3, 4, 5, 6}));
    view->setShownRows(c.shownRows);
    settle();
    const int row = view->rowHeight();
    const int shown = static_cast<int>(c.expected.size());
    EXPECT_EQ(view->shownCount(), shown);
    EXPECT_EQ(view->model()->rowCount(), shown);
    EXPECT_EQ(view->contentHeight(), 40 + shown * row);
    for (int place = 0; place < shown; ++place) {
        const QModelIndex hit = view->indexAt(QPoint(10, 40 + place * row + row / 2));
        ASSERT_TRUE(hit.isValid()) << place;
        EXPECT_EQ(hit.data(SongListModel::SongIdRole).toString(),
                  QString::number(c.expected[std::size_t(place)] + 1));
        EXPECT_EQ(view->visualRect(view->songs().index(c.expected[std::size_t(place)])).top(),
                  40 + place * row);
    }
    // Below the last shown row there is nothing to hit.
    EXPECT_FALSE(view->indexAt(QPoint(10, 40 + shown * row + row / 2)).isValid());
    for (int model = 0; model < 6; ++model) {
        if (std::find(c.expected.begin(), c.expected.end(), model) == c.expected.end()) {
            EXPECT_FALSE(view->shownIndex(model).isValid()) << model;
            EXPECT_TRUE(view->visualRect(view->songs().index(model)).isEmpty()) << model;
        }
    }

    SongListView only(ui, SongListDeps{access, store, host}, SongRowOptions{});
    only.setHeaderRoom(40);
    only.resize(view->size());
    only.show();
    std::vector<int> numbers;
    for (const int model : c.expected) {
        numbers.push_back(model + 1);
    }
    only.songs().setSongs(songListViewTestSongs(numbers));
    settle();
    QImage filtered(view->size(), QImage::Format_ARGB32_Premultiplied);
    filtered.fill(Qt::transparent);
    view->render(&filtered);
    QImage alone(only.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    only.render(&alone);
    EXPECT_TRUE(filtered == alone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongListViewFilter,
    ::testing::Values(SongListViewFilterCase{"some rows", {4, 1}, {1, 4}},
                      SongListViewFilterCase{"first and last", {0, 5}, {0, 5}},
                      SongListViewFilterCase{"out of range ignored", {2, 9, -1}, {2}},
                      SongListViewFilterCase{"every row", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
                      SongListViewFilterCase{"no row", {}, {}}),
    [](const ::testing::TestParamInfo<SongListViewFilterCase> &info) {
        std::string name = info.param.name;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST_F(SongListViewTest, ASearchThatEndsShowsEveryRowAgainAndNoLoadingRows) {
    build(8);
    view->setSkeletonRows(5);
    view->songs().setSongs(songListViewTestSongs({1, 2, 3}));
    view->setShownRows(std::vector<int>{});
    settle();
    // A search that hides every row is not a list still loading.
    EXPECT_EQ(view->contentHeight(), 0);
    view->setShownRows(std::nullopt);
    settle();
    EXPECT_EQ(view->shownCount(), 3);
    EXPECT_EQ(view->indexAt(QPoint(10, view->rowHeight() * 2 + 1))
                  .data(SongListModel::SongIdRole)
                  .toString(),
              QStringLiteral("3"));
    // A rating that reaches the model reaches the filtered view's rows.
    view->setShownRows(std::vector<int>{2});
    int changed = 0;
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, view.get(),
                     [&changed] { ++changed; });
    Q_EMIT store.songRating(catalogue::UpdateRatingSong{QStringLiteral("3"), 1, {}, {}, {}});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(view->shownIndex(2).data(SongListModel::RatingRole).toLongLong(), 1);
}

// A clock that moves on at every read, as a slow paint sees it move; its
// timers come due only when the test says so, so an artwork that is asked
// for does not arrive before that.
class SongListViewSlowClock final : public utils::Scheduler {
public:
    [[nodiscard]] qint64 nowMs() const override { return monotonicMs(); }
    [[nodiscard]] qint64 monotonicMs() const override { return m_read += 170; }
    TimerId schedule(qint64, QObject *, std::function<void()> fn) override {
        m_held.push_back(std::move(fn));
        return ++m_timers;
    }
    void cancel(TimerId) override {}
    // Runs the timers asked for, and those they ask for in turn (a bounded
    // number of rounds, as an animation asks again each time): the loads
    // waiting on them end while their view is still there, instead of
    // waiting for ever.
    void runHeldTimers() {
        for (int round = 0; round < 50 && !m_held.empty(); ++round) {
            for (auto &fn : std::exchange(m_held, {})) {
                fn();
            }
        }
    }

private:
    mutable qint64 m_read = 0;
    TimerId m_timers = 0;
    std::vector<std::function<void()>> m_held;
};

TEST(SongListViewFrameTest, TheLoadingArtworkOfEveryRowInAFrameIsTheSamePicture) {
    ui::theme::CustomTheme theme;
    SongListViewSlowClock clock;
    catalogue::SongStore store;
    SongListTestAccess access;
    SongCardTestHost host;
    SongListView view(ui::UiContext{theme, clock}, SongListDeps{access, store, host},
                      SongRowOptions{}, nullptr, [&clock](QString, int) -> QCoro::Task<QImage> {
                          co_await clock.sleepAsync(1000);
                          co_return QImage();
                      });
    const auto endLoads = qScopeGuard([&clock] { clock.runHeldTimers(); });
    std::vector<SongListEntry> rows;
    for (int index = 1; index <= 6; ++index) {
        apple::SongPtr song =
            songListTestSong(QString::number(index), QStringLiteral("GBSKEL00000%1").arg(index));
        song->attributes->artwork->url =
            QStringLiteral("https://img.test/%1/{w}x{h}bb.jpg").arg(index);
        rows.push_back({song});
    }
    view.songs().setSongs(std::move(rows));
    view.resize(480, 6 * view.rowHeight());
    view.show();
    QCoreApplication::processEvents();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    view.viewport()->render(&frame);
    // Six rows painted 170 ms apart on this clock would show the shimmer at
    // six places; one frame shows it at one.
    const QRect first = view.rows().geometryOf(view.songs().index(0)).image;
    ASSERT_FALSE(first.isEmpty());
    const QImage box = frame.copy(first);
    EXPECT_NE(box.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::white))
        << "the loading box is painted";
    for (int row = 1; row < 6; ++row) {
        const QRect place = view.rows().geometryOf(view.songs().index(row)).image;
        ASSERT_EQ(place.size(), first.size()) << row;
        EXPECT_EQ(frame.copy(place), box) << row;
    }
}

// A song of a library playlist as the library gives it: a library id and no
// storefront, so it cannot play from the list until resolved.
apple::SongPtr songListViewLibrarySong(int index) {
    const nlohmann::ordered_json map = {
        {"id", QStringLiteral("i.%1").arg(index).toStdString()},
        {"type", "library-songs"},
        {"attributes",
         {{"name", "Morning Low"},
          {"artistName", "Harbor Lights"},
          {"isrc", QStringLiteral("QZLIBR%1").arg(index, 6, 10, QLatin1Char('0')).toStdString()},
          {"durationInMillis", 195000},
          {"playParams",
           {{"id", QStringLiteral("i.%1").arg(index).toStdString()},
            {"kind", "song"},
            {"isLibrary", true},
            {"catalogId", QString::number(700000 + index).toStdString()}}}}}};
    return apple::Song::fromMap(map, apple::ReadContext{});
}

TEST_F(SongListViewTest, ARowShownResolvesItsSongSoThatItCanPlay) {
    access.resolve = [](const apple::SongPtr &song) {
        const QString catalogId = song->attributes->playParams->catalogId.value_or(QString());
        return songListTestSong(catalogId, *song->attributes->isrc);
    };
    build(4);
    std::vector<SongListEntry> rows;
    for (int index = 1; index <= 40; ++index) {
        rows.push_back({songListViewLibrarySong(index)});
    }
    view->songs().setSongs(std::move(rows));
    const QModelIndex first = view->songs().index(0);
    ASSERT_FALSE(first.data(SongListModel::CanPlayRole).toBool());
    settle();
    view->viewport()->repaint();
    settle();
    EXPECT_TRUE(first.data(SongListModel::CanPlayRole).toBool());
    EXPECT_FALSE(first.data(SongListModel::GreyedRole).toBool());
    EXPECT_EQ(first.data(SongListModel::SongIdRole).toString(), QStringLiteral("700001"));
    // Only the rows in view asked, each once, however often they paint.
    view->viewport()->repaint();
    settle();
    EXPECT_TRUE(access.calls.contains(QStringLiteral("refresh i.1")));
    EXPECT_EQ(access.calls.count(QStringLiteral("refresh i.1")), 1);
    EXPECT_FALSE(access.calls.contains(QStringLiteral("refresh i.40")));
    EXPECT_FALSE(view->songs().index(39).data(SongListModel::CanPlayRole).toBool());
}

TEST_F(SongListViewTest, ARowWhoseSongIsResolvedAsksNothing) {
    build(4);
    view->songs().setSongs(
        {{songListTestSong(QStringLiteral("1"), QStringLiteral("GBDONE000001"))}});
    settle();
    view->viewport()->repaint();
    settle();
    EXPECT_TRUE(access.calls.isEmpty()) << access.calls.join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace lirva::app::components::song
