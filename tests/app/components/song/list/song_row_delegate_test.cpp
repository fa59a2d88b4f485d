/*
 * Drives a QListView of painted song rows with simulated mouse, keyboard, context menu and
 * accessibility input, and checks what comes out. The base fixture joins a model, a view and the
 * delegate; what they do ends up in three logs, hooks for the list's callbacks, access.calls for
 * rating requests and host.calls for the rest, which the tests compare as exact lists. Time is
 * virtual: a test acts, then moves the scheduler past the double-click interval or a slide, then
 * reads the logs. Parameterised fixtures repeat the flow for click places, swipes and menu keys.
 * The parity fixture builds a real SongCard beside the rows and compares places and pixels.
 */
#include "app/catalogue/song_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/components/song/card/song_card.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "tests/app/components/song/card/song_card_test_host.h"
#include "tests/app/components/song/list/song_list_test_support.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace lirva::app::components::song {
namespace {

using services::common::PlayerStateType;

// One artwork request as the delegate made it, kept so a test can check how many loads ran and at
// what size.
struct SongRowDelegateLoad {
    QString url;
    int pixelEdge = 0;
};

// Artwork of one colour at the edge asked for, after a pause on the
// virtual clock.
QCoro::Task<QImage> songRowDelegateTestLoad(utils::VirtualScheduler *scheduler,
                                            std::vector<SongRowDelegateLoad> *loads, QString url,
                                            int pixelEdge) {
    // Recorded before the pause, so a test can count a load that is still running. The url is a
    // by-value parameter, so the coroutine frame keeps it alive across the suspension; the two
    // pointers must stay valid until it resumes.
    loads->push_back({url, pixelEdge});
    // The artwork test advances the clock by this same 50 to let the image arrive, so the two
    // numbers must change together.
    co_await scheduler->sleepAsync(50);
    QImage image(pixelEdge, pixelEdge, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 200, 0));
    co_return image;
}

// A list view of painted rows over a recording provider and host.
class SongRowDelegateTest : public ::testing::Test {
protected:
    // Must run before anything that reads the view or the delegate, as both are null until then.
    // It returns only once the first row has been laid out, so geometryOf() and the click helpers
    // give real places at once.
    void build(std::vector<SongListEntry> rows, SongRowOptions options = {}, int width = 480,
               Qt::LayoutDirection direction = Qt::LeftToRight) {
        // The songs go in before the view exists, so the wait below can look at row 0. An empty
        // list meets that wait at once, since no row could ever get a height.
        model.setSongs(std::move(rows));
        view = std::make_unique<QListView>();
        view->setModel(&model);
        view->setLayoutDirection(direction);
        // The fixture keeps only a plain pointer and never deletes the delegate; each build()
        // overwrites it along with the view handed to the constructor.
        delegate = new SongRowDelegate(
            ui, access, host, std::move(options), view.get(), [this](QString url, int pixelEdge) {
                // Each request goes through the recording loader, so no test reaches the network
                // and artwork comes only when the virtual clock moves.
                return songRowDelegateTestLoad(&scheduler, &loads, std::move(url), pixelEdge);
            });
        // Every row fits: no scroll bar takes width from the rows.
        view->resize(width, delegate->rowPainter().rowHeight() * 10);
        view->show();
        ASSERT_TRUE(test::pumpUntil(
            [this] {
                return model.rowCount() == 0 || view->visualRect(model.index(0)).height() > 0;
            },
            scheduler));
    }
    // Both callbacks write to the same list, so a test sees their order too: playing row 2, whose
    // song has id 3, leaves "before 3" and then "move". The lambdas hold this, so the options must
    // not be used after the fixture is gone.
    SongRowOptions recordingHooks() {
        return {.hooks = {.play =
                              [this](const apple::SongPtr &song) {
                                  hooks << QStringLiteral("before ") + song->id.value_or(QString());
                              },
                          .moveFunction = [this] { hooks << QStringLiteral("move"); }}};
    }
    // A point on the row's texts, away from its marks.
    QPoint onRow(int row) const { return delegate->geometryOf(model.index(row)).artist.center(); }
    QWidget *viewport() const { return view->viewport(); }
    // A single click is held back until a second one can no longer come. The interval is read from
    // the platform's style hints, not fixed here, so the tests hold whatever its value.
    void waitOutDoubleClick() {
        scheduler.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    // A drag in steps of at most 10 px, released where it ends.
    void drag(QPoint from, QPoint by) {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        // The longer axis sets the number of steps: (200, 0) gives 20 and (4, 60) gives 6. The
        // outer max keeps at least one step for drags shorter than 10 px and avoids a division by
        // zero below.
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 10);
        for (int step = 1; step <= steps; ++step) {
            // Multiplying before dividing keeps the rounding from adding up, and the last step
            // lands exactly on from + by. For (4, 60) the first move is to (1, 10).
            QTest::mouseMove(viewport(), from + by * step / steps);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, from + by);
    }
    // Lets slides and posted work finish. Tests read revealed() right after it, so a row's slide
    // has to end within 400 on the virtual clock; the pump's condition already holds, so nothing
    // particular is waited for.
    void settle() {
        scheduler.advance(400);
        ASSERT_TRUE(test::pumpUntil([] { return true; }, scheduler));
    }

    // The order of these members matters. The context is built from the theme and the scheduler,
    // and the model from access, store and host, so those must come first; on teardown the view
    // goes before the model and everything the model was built from.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    catalogue::SongStore store;
    // Logs rating requests by song id, such as "like 3" or "delete 2". The songs themselves are
    // not changed by them.
    SongListTestAccess access;
    // Logs taps, hints, artist ratings and the opening of now playing, in the order they happen.
    SongCardTestHost host;
    SongListModel model{{access, store, host}};
    std::unique_ptr<QListView> view;
    SongRowDelegate *delegate = nullptr;
    std::vector<SongRowDelegateLoad> loads;
    // Shared by all callbacks of the list. A test that checks several actions clears it between
    // them.
    QStringList hooks;
};

// Ids count from 1 while rows count from 0, so row 2 holds song "3" with the code GBROW0000003.
// The expected strings in the tests rest on this shift.
std::vector<SongListEntry> songRowDelegateRows() {
    std::vector<SongListEntry> rows;
    for (int i = 1; i <= 8; ++i) {
        // The code is padded for one digit only; a tenth song would get a longer one than the
        // rest.
        rows.push_back(
            {songListTestSong(QString::number(i), QStringLiteral("GBROW000000%1").arg(i))});
    }
    return rows;
}

// The empty check before the wait is as important as the one after it: it shows that the click is
// held back, not played at once and then merely logged.
TEST_F(SongRowDelegateTest, AClickPlaysThroughTheListsHookOnceNoSecondClickCame) {
    build(songRowDelegateRows(), recordingHooks());
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, onRow(2));
    EXPECT_TRUE(hooks.isEmpty());
    waitOutDoubleClick();
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("before 3"), QStringLiteral("move")}));
    // The tap names the song by its code, while the hooks name it by its id, so the two checks
    // together tie both to the same row.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("songTap GBROW0000003")});
    EXPECT_EQ(host.feedback, 1);
}

// The events are sent one by one, as a real double click arrives: a full click, the double-click
// event and the closing release.
TEST_F(SongRowDelegateTest, ADoubleClickPlaysWithoutMovingAndOpensNowPlaying) {
    build(songRowDelegateRows(), recordingHooks());
    const QPoint at = onRow(1);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at);
    // Without this wait, a first click still pending would go unnoticed and its late play would
    // not show up in the logs.
    waitOutDoubleClick();
    // One "before 2" and no "move" shows that the double click took the place of the held-back
    // single click and did not add to it.
    EXPECT_EQ(hooks, QStringList{QStringLiteral("before 2")});
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("songTap GBROW0000002"),
                                       QStringLiteral("openNowPlaying")}));
}

// Covers three separate causes for a row that cannot play: a song marked unavailable, one without
// play parameters and one from another storefront. The songs are changed before build() so that
// the first paint already shows them so.
TEST_F(SongRowDelegateTest, RowsThatCannotPlayIgnoreClicksAndGreyTheirTitle) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    rows[0].song->loadedIsrc = apple::LoadedState::unavailable;
    rows[1].song->attributes->playParams.reset();
    // This row is checked for clicks only; the colour loop below looks at rows 0 and 1.
    rows[2].song->currentStoreFront = QStringLiteral("de");
    build(rows, recordingHooks());
    for (const int row : {0, 1, 2}) {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, onRow(row));
        // Each click is waited out on its own, so a play that was wrongly held back fires before
        // the next click and shows in the logs.
        waitOutDoubleClick();
    }
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
    // The greyed title is painted in the theme's disabled colour.
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    // The ground must be white, as the expected colours below are blended over white.
    image.fill(Qt::white);
    view->render(&image);
    // Smoothed glyph edges are mixes of ink and ground, so the darkest pixel comes closest to the
    // true text colour. The search starts at white, and an empty box gives white back. QRect's
    // bottom() and right() are the last pixels inside, hence the <= in both loops.
    const auto darkest = [&image](const QRect &box) {
        QColor ink(Qt::white);
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.lightness() < ink.lightness()) {
                    ink = colour;
                }
            }
        }
        return ink;
    };
    // Allows 24 per channel, since thin strokes may never reach the full ink colour: a red of 100
    // matches 124 but not 125.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
               std::abs(a.blue() - b.blue()) <= 24;
    };
    // The theme's colours may be translucent while a rendered pixel is not, so both are blended
    // over the white ground before the comparison.
    const QColor greyed = ui::theme::blendOver(theme.theme().disabled, QColor(Qt::white));
    const QColor plain = ui::theme::blendOver(theme.colors().onSurface, QColor(Qt::white));
    for (const int row : {0, 1}) {
        EXPECT_TRUE(near(darkest(delegate->geometryOf(model.index(row)).title), greyed)) << row;
    }
    EXPECT_TRUE(near(darkest(delegate->geometryOf(model.index(3)).title), plain));
    // Guards the checks above: if the two colours were within the tolerance of each other, a row
    // in the wrong colour would pass.
    EXPECT_FALSE(near(greyed, plain));
}

// Where a click lands on a row: only the artist's name opens the artist,
// the rest of its line and the title play the song.
struct SongRowHitCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique in the suite and made
    // of letters, digits and underscores.
    const char *name;
    Qt::LayoutDirection direction;
    // The click's place on the row, from its pieces.
    std::function<QPoint(const SongRowGeometry &)> at;
    // The full content of hooks after the click, so a case fails as well if the row both plays and
    // opens the artist.
    QStringList expected;
};

// The case's name in failure messages.
void PrintTo(const SongRowHitCase &c, std::ostream *out) {
    *out << c.name;
}

// Adds a parameter to the plain fixture, so these cases use the same build() and logs as the tests
// without one.
class SongRowHitTest
    : public SongRowDelegateTest
    , public ::testing::WithParamInterface<SongRowHitCase> {};

// Steps from the reading start of the artist's name along its line.
QPoint songRowAlongArtist(const SongRowGeometry &g, int fromNameStart) {
    const bool rtl = g.direction == Qt::RightToLeft;
    // The reading start is the right edge in a right-to-left row. With a name from x = 100 to x =
    // 160, two steps in give 102 left to right and 158 right to left.
    const int start = rtl ? g.artistLink.right() : g.artistLink.left();
    return {start + (rtl ? -fromNameStart : fromNameStart), g.artist.center().y()};
}

// Counts outward from the reading end of the name. For a name from 100 to 160, a step of 6 gives
// 166 left to right and 94 right to left, both on the line but off the name.
QPoint songRowPastArtistName(const SongRowGeometry &g, int by) {
    return g.direction == Qt::RightToLeft
               ? QPoint(g.artistLink.left() - by, g.artist.center().y())
               : QPoint(g.artistLink.right() + by, g.artist.center().y());
}

TEST_P(SongRowHitTest, OnlyTheArtistsNameOpensTheArtist) {
    const SongRowHitCase &c = GetParam();
    SongRowOptions options = recordingHooks();
    // Has to be set before build(), which takes its own copy of the options.
    options.hooks.openArtist = [this](const apple::SongPtr &song) {
        hooks << QStringLiteral("artist ") + song->artistId().value_or(QString());
    };
    // The wide row leaves plenty of empty line after the name, which is where the cases that must
    // play click.
    build(songRowDelegateRows(), options, 1024, c.direction);
    const SongRowGeometry g = delegate->geometryOf(model.index(2));
    // "Nora Vale" is far narrower than the line of a 1024 px row.
    ASSERT_LT(g.artistLink.width() * 3, g.artist.width());
    // With the name inside the line, at its reading start and under a third of its width, the
    // line's centre is clear of the name: on a 900 px line the name ends before 300 and the centre
    // is at 450. The cases that click the middle depend on this.
    ASSERT_TRUE(g.artist.contains(g.artistLink));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, c.at(g));
    // Waited out in every case, since a click that plays reaches the hooks only after the
    // interval.
    waitOutDoubleClick();
    EXPECT_EQ(hooks, c.expected);
}

// The expected lists stand above the instantiation because objects in one file are initialised in
// order, and the cases copy them.
const QStringList kSongRowOpensArtist{QStringLiteral("artist art-1")};
const QStringList kSongRowPlays{QStringLiteral("before 3"), QStringLiteral("move")};

// The cases come in pairs around the end of the name, 2 px inside its start and 6 px past its end,
// and are repeated from right to left to catch a hit test that assumes the left edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongRowHitTest,
    ::testing::Values(
        SongRowHitCase{"NameStart", Qt::LeftToRight,
                       [](const SongRowGeometry &g) { return songRowAlongArtist(g, 2); },
                       kSongRowOpensArtist},
        SongRowHitCase{"NameMiddle", Qt::LeftToRight,
                       [](const SongRowGeometry &g) { return g.artistLink.center(); },
                       kSongRowOpensArtist},
        SongRowHitCase{"JustPastTheName", Qt::LeftToRight,
                       [](const SongRowGeometry &g) { return songRowPastArtistName(g, 6); },
                       kSongRowPlays},
        SongRowHitCase{"MiddleOfTheRow", Qt::LeftToRight,
                       [](const SongRowGeometry &g) { return g.artist.center(); }, kSongRowPlays},
        SongRowHitCase{"LineEnd", Qt::LeftToRight,
                       [](const SongRowGeometry &g) {
                           // right() is the last pixel of the line, so this point is still inside
                           // it.
                           return QPoint(g.artist.right() - 2, g.artist.center().y());
                       },
                       kSongRowPlays},
        SongRowHitCase{"Title", Qt::LeftToRight,
                       [](const SongRowGeometry &g) { return g.title.center(); }, kSongRowPlays},
        SongRowHitCase{"RightToLeftName", Qt::RightToLeft,
                       [](const SongRowGeometry &g) { return songRowAlongArtist(g, 2); },
                       kSongRowOpensArtist},
        SongRowHitCase{"RightToLeftPastTheName", Qt::RightToLeft,
                       [](const SongRowGeometry &g) { return songRowPastArtistName(g, 6); },
                       kSongRowPlays},
        SongRowHitCase{"RightToLeftMiddleOfTheRow", Qt::RightToLeft,
                       [](const SongRowGeometry &g) { return g.artist.center(); }, kSongRowPlays}),
    [](const auto &info) { return std::string(info.param.name); });

// There is no second key press to wait for, so the hooks are read without moving the clock. Row 4
// holds song 5.
TEST_F(SongRowDelegateTest, EnterPlaysTheCurrentRowAtOnce) {
    build(songRowDelegateRows(), recordingHooks());
    view->setCurrentIndex(model.index(4));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("before 5"), QStringLiteral("move")}));
    // The ring follows keyboard use, so the key press has to bring it up.
    EXPECT_TRUE(delegate->isFocusRingShown());
}

TEST_F(SongRowDelegateTest, TheRatingMarkRemovesTheRatingAndRatesTheArtistOnADoubleClick) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    // The row starts out loved, so a click on its mark means taking the rating away, which is seen
    // below as "delete 2" and a hint of 0.
    rows[1].song = rows[1].song->withRating(1);
    build(rows, recordingHooks());
    const QPoint mark = delegate->geometryOf(model.index(1)).favorite.center();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, mark);
    settle();
    EXPECT_EQ(access.calls, QStringList{QStringLiteral("delete 2")});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hint=0")});
    // The mark lies within the row, so this shows that a click on it does not also play the song.
    EXPECT_TRUE(hooks.isEmpty());
    // Cleared so that the artist's rating stands alone in the next check.
    host.calls.clear();
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, mark);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, mark);
    // Read without advancing the clock: the artist is rated as soon as the double click is
    // reported.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("artist=1")});
    // The view changed no song: the rating stays until the store says so.
    EXPECT_EQ(rows[1].song->rating(), 1);
}

// The drag is in screen pixels, the result in reading direction: positive when the pane at the
// reading start is open, negative for the one at the end. From right to left, a drag of -200
// therefore ends at +240.
struct SongRowSwipeCase {
    const char *name;
    Qt::LayoutDirection direction;
    int dragX;
    double revealedAfter;
};

class SongRowSwipeTest
    : public SongRowDelegateTest
    , public ::testing::WithParamInterface<SongRowSwipeCase> {};

// Both waits are needed before the logs are read: settle() for the slide to reach its resting
// place, the interval for a click that the press and release might have left pending.
TEST_P(SongRowSwipeTest, ASidewaysDragSlidesTheRowAndNeverClicks) {
    const SongRowSwipeCase &c = GetParam();
    build(songRowDelegateRows(), recordingHooks(), 480, c.direction);
    drag(onRow(2), QPoint(c.dragX, 0));
    settle();
    waitOutDoubleClick();
    EXPECT_DOUBLE_EQ(delegate->revealed(), c.revealedAfter);
    // openRow() is checked only where a pane stayed open; the case that snaps back makes no claim
    // about it.
    if (c.revealedAfter != 0) {
        EXPECT_EQ(delegate->openRow(), model.index(2));
    }
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}

// The rest is either closed or fully open: 200 px of drag goes on to 240 after the release, while
// 60 px falls back to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongRowSwipeTest,
    ::testing::Values(SongRowSwipeCase{"openStart", Qt::LeftToRight, 200, 240},
                      SongRowSwipeCase{"shortDragSnapsBack", Qt::LeftToRight, 60, 0},
                      SongRowSwipeCase{"openEnd", Qt::LeftToRight, -200, -240},
                      SongRowSwipeCase{"rightToLeftStartIsOnTheRight", Qt::RightToLeft, -200, 240}),
    [](const ::testing::TestParamInfo<SongRowSwipeCase> &info) { return info.param.name; });

TEST_F(SongRowDelegateTest, AnUpOrDownDragIsNeitherASwipeNorAClick) {
    build(songRowDelegateRows(), recordingHooks());
    // Mostly downward with a little sideways drift, as a hand moves: six steps that reach 4 px
    // across and 60 px down.
    drag(onRow(2), QPoint(4, 60));
    settle();
    waitOutDoubleClick();
    EXPECT_EQ(delegate->revealed(), 0);
    EXPECT_TRUE(hooks.isEmpty());
}

// A screen reader meets the rows as list items named after their songs; a
// row's first action is "Play", which plays it as Return does, and the row
// also offers playing with now playing opened and its swipe actions; no
// selection toggle, which the rows do not use.
TEST_F(SongRowDelegateTest, ScreenReadersPlayARowAndReachItsActions) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    // Row 5 becomes a song that cannot play, and the entry added next, without a song, becomes the
    // placeholder in row 8. That makes the nine children counted below.
    rows[5].song->attributes->playParams.reset();
    rows.push_back({});
    build(rows, recordingHooks());
    // Qt keeps and owns the interfaces it returns, so nothing here deletes them.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 9);
    QAccessibleInterface *row = list->child(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), model.index(2).data(Qt::AccessibleTextRole).toString());
    EXPECT_FALSE(row->text(QAccessible::Name).isEmpty());
    // The index has to survive the way there and back, as a reader uses it to say where it is in
    // the list.
    EXPECT_EQ(list->indexOfChild(row), 2);
    EXPECT_EQ(row->parent(), list);
    // Both rect() and childAt() work in screen coordinates, so the centre can be passed on as it
    // is.
    EXPECT_EQ(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
    QAccessibleActionInterface *actions = row->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The order counts, as readers treat the first action as the main one. "Open artist" is absent
    // because these options set no openArtist hook.
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QStringLiteral("Play"), QStringLiteral("Open Now Playing"),
                           QStringLiteral("Love"), QStringLiteral("Follow"),
                           QStringLiteral("Unfollow"), QStringLiteral("Dislike")}));
    EXPECT_EQ(actions->localizedActionName(QStringLiteral("Play")), QStringLiteral("Play"));
    EXPECT_EQ(actions->keyBindingsForAction(QStringLiteral("Play")),
              QStringList{QStringLiteral("Return")});

    // Acts at once, with no double-click wait, and also makes the row current, which is checked
    // below.
    actions->doAction(QStringLiteral("Play"));
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("before 3"), QStringLiteral("move")}));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("songTap GBROW0000003")});
    EXPECT_EQ(view->currentIndex().row(), 2);

    hooks.clear();
    host.calls.clear();
    list->child(3)->actionInterface()->doAction(QStringLiteral("Open Now Playing"));
    settle();
    // "move" is logged here, unlike after a mouse double click, which opens now playing but leaves
    // the move out.
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("before 4"), QStringLiteral("move")}));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("songTap GBROW0000004"),
                                       QStringLiteral("openNowPlaying")}));

    hooks.clear();
    host.calls.clear();
    // Love reaches both the provider and the host, whereas Unfollow adds only an artist rating at
    // the host. The host's log is not cleared in between, so the check below sees both in order.
    list->child(2)->actionInterface()->doAction(QStringLiteral("Love"));
    EXPECT_EQ(access.calls, QStringList{QStringLiteral("like 3")});
    list->child(2)->actionInterface()->doAction(QStringLiteral("Unfollow"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("hint=1"), QStringLiteral("artist=-1")}));
    EXPECT_TRUE(hooks.isEmpty());

    // A row that cannot play offers no play; a placeholder row offers nothing.
    QAccessibleActionInterface *mute = list->child(5)->actionInterface();
    EXPECT_FALSE(mute->actionNames().contains(QStringLiteral("Play")));
    // A reader may still ask for an action that the row did not list, and the call must then do
    // nothing.
    mute->doAction(QStringLiteral("Play"));
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_TRUE(list->child(8)->actionInterface()->actionNames().isEmpty());

    // The focused row is the view's current one, and rows go with a new list.
    view->setFocus();
    view->setCurrentIndex(model.index(4));
    // Some platforms do not give a test window the keyboard focus, so the focus checks run only
    // where it was granted.
    if (view->hasFocus()) {
        EXPECT_EQ(list->focusChild(), list->child(4));
        EXPECT_TRUE(list->child(4)->state().focused);
    }
    // Shrinks the list from nine rows to one. Interfaces must follow the new rows, and an index
    // that is now past the end has to give null instead of an old row.
    model.setSongs({rows[0]});
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              model.index(0).data(Qt::AccessibleTextRole).toString());
    EXPECT_EQ(list->child(4), nullptr);
}

// A row's heart or thumb is said after its name; a row without a rating
// says nothing more.
TEST_F(SongRowDelegateTest, ScreenReadersHearARowsRating) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    // Row 0 stays without a rating, so the three rows cover loved, disliked and silent.
    rows[1].song = rows[1].song->withRating(1);
    rows[2].song = rows[2].song->withRating(-1);
    build(rows, recordingHooks());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), QStringLiteral("Your rating: Love"));
    EXPECT_EQ(list->child(2)->text(QAccessible::Description),
              QStringLiteral("Your rating: Dislike"));
    EXPECT_TRUE(list->child(0)->text(QAccessible::Description).isEmpty());
}

// The counterpart of the action list above: setting the openArtist hook is what adds the action to
// a row.
TEST_F(SongRowDelegateTest, ScreenReadersOpenTheArtistWhereTheListOpensArtists) {
    SongRowOptions options = recordingHooks();
    options.hooks.openArtist = [this](const apple::SongPtr &song) {
        hooks << QStringLiteral("artist ") + song->artistId().value_or(QString());
    };
    build(songRowDelegateRows(), options);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    QAccessibleActionInterface *actions = list->child(2)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Open artist")));
    EXPECT_EQ(actions->localizedActionName(QStringLiteral("Open artist")),
              QStringLiteral("Open artist"));
    actions->doAction(QStringLiteral("Open artist"));
    EXPECT_EQ(hooks, QStringList{QStringLiteral("artist art-1")});
}

// The keys that open the menu of the row the keyboard is on, as menus of
// this desktop open: the Menu key and Shift+F10.
struct SongRowMenuKeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class SongRowMenuKeyTest
    : public SongRowDelegateTest
    , public ::testing::WithParamInterface<SongRowMenuKeyCase> {};

// Separators are written as "-", so one list comparison checks the texts, their order and their
// grouping.
QStringList songRowMenuTexts(const QMenu &menu) {
    QStringList texts;
    for (const QAction *item : menu.actions()) {
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return texts;
}

// Gives null when no item has the text, so callers assert before using it. The menu owns the
// action, which must not be used once that menu is gone.
QAction *songRowMenuItem(const QMenu &menu, const QString &text) {
    for (QAction *item : menu.actions()) {
        if (item->text() == text) {
            return item;
        }
    }
    return nullptr;
}

// The keyboard reaches every command a row has for the mouse: its menu
// holds them under the names its actions have for a reader, opens on the
// row the keyboard is on with the first item chosen, and an item does what
// the swipe or the artist's name does.
TEST_P(SongRowMenuKeyTest, TheKeyOpensTheCurrentRowsCommands) {
    SongRowOptions options = recordingHooks();
    options.hooks.openArtist = [this](const apple::SongPtr &song) {
        hooks << QStringLiteral("artist ") + song->artistId().value_or(QString());
    };
    build(songRowDelegateRows(), options);
    // The key carries no position, so the current row alone decides whose menu opens.
    view->setCurrentIndex(model.index(2));
    QTest::keyClick(view.get(), GetParam().key, GetParam().modifiers);
    QMenu *menu = delegate->shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    EXPECT_EQ(songRowMenuTexts(*menu),
              (QStringList{QStringLiteral("Play"), QStringLiteral("Open Now Playing"),
                           QStringLiteral("-"), QStringLiteral("Love"), QStringLiteral("Follow"),
                           QStringLiteral("Unfollow"), QStringLiteral("Dislike"),
                           QStringLiteral("-"), QStringLiteral("Open artist")}));
    EXPECT_EQ(menu->accessibleName(), model.index(2).data(Qt::AccessibleTextRole).toString());
    // An item must already be chosen when the menu opens, or the first Down would land somewhere
    // else than the steps below count on.
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Play"));
    EXPECT_TRUE(delegate->isFocusRingShown());
    // The row's actions for a reader stay as they were.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(
        list->child(2)->actionInterface()->actionNames().contains(QStringLiteral("Open artist")));

    // Down to Love and Return, as the keyboard chooses it.
    QTest::keyClick(menu, Qt::Key_Down);
    // Two steps from Play: the first to Open Now Playing, the second over the separator to Love.
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Love"));
    QTest::keyClick(menu, Qt::Key_Return);
    // The menu has to be gone from shownMenu() by the time this returns, which the check for null
    // below relies on.
    settle();
    EXPECT_EQ(access.calls, QStringList{QStringLiteral("like 3")});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hint=1")});
    EXPECT_EQ(delegate->shownMenu(), nullptr);
    EXPECT_TRUE(hooks.isEmpty());

    // Opens a second time to show that choosing an item left the delegate ready for another menu.
    // The pointer is fetched anew because the earlier menu has been closed.
    QTest::keyClick(view.get(), GetParam().key, GetParam().modifiers);
    menu = delegate->shownMenu();
    ASSERT_NE(menu, nullptr);
    QAction *artist = songRowMenuItem(*menu, QStringLiteral("Open artist"));
    ASSERT_NE(artist, nullptr);
    // The hooks were still empty up to here, so the artist entry can only come from this item.
    artist->trigger();
    EXPECT_EQ(hooks, QStringList{QStringLiteral("artist art-1")});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SongRowMenuKeyTest,
    ::testing::Values(SongRowMenuKeyCase{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                      SongRowMenuKeyCase{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
    [](const auto &info) { return std::string(info.param.name); });

// The window system's own report of the Menu key, and a right click: the
// first opens the current row's menu once, the second the menu of the row
// under the pointer; a row with nothing to offer opens none.
TEST_F(SongRowDelegateTest, AContextMenuOpensOnTheRowItIsFor) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    rows.push_back({});
    build(rows, recordingHooks());
    view->setCurrentIndex(model.index(1));
    // A keyboard report has no useful position, so the points stay null and the current row, 1, is
    // the one that counts.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view.get(), &key);
    QMenu *menu = delegate->shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->activeAction(), menu->actions().constFirst());
    // One key press can arrive both as a key event and as a context menu event. The second must
    // leave the open menu in place, so the same pointer is expected.
    QContextMenuEvent again(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view.get(), &again);
    EXPECT_EQ(delegate->shownMenu(), menu);
    // Closed and settled before the right click, so that the next menu cannot be mistaken for this
    // one.
    menu->close();
    settle();

    const QPoint onFourth = onRow(3);
    QContextMenuEvent click(QContextMenuEvent::Mouse, onFourth, viewport()->mapToGlobal(onFourth));
    // Mouse reports go to the viewport, where an item view receives its pointer events and where
    // onRow() measures; the keyboard ones above went to the view itself.
    QApplication::sendEvent(viewport(), &click);
    menu = delegate->shownMenu();
    ASSERT_NE(menu, nullptr);
    // The right click moves the current row from 1 to 3, so the menu and a later key press mean
    // the same row.
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_EQ(menu->accessibleName(), model.index(3).data(Qt::AccessibleTextRole).toString());
    QAction *dislike = songRowMenuItem(*menu, QStringLiteral("Dislike"));
    ASSERT_NE(dislike, nullptr);
    dislike->trigger();
    settle();
    EXPECT_EQ(access.calls, QStringList{QStringLiteral("dislike 4")});
    // Triggering the action from code does not close the popup as choosing it would, so it is
    // closed by hand.
    menu->close();
    settle();

    // The view is ten rows high, so the ninth row is on screen and its centre can be clicked.
    const QPoint onPlaceholder = view->visualRect(model.index(8)).center();
    QContextMenuEvent none(QContextMenuEvent::Mouse, onPlaceholder,
                           viewport()->mapToGlobal(onPlaceholder));
    QApplication::sendEvent(viewport(), &none);
    EXPECT_EQ(delegate->shownMenu(), nullptr);
    EXPECT_TRUE(hooks.isEmpty());
}

// One swipe action and what it must send. An empty providerCall means that the provider must hear
// nothing; a host call is expected in each case.
struct SongRowActionCase {
    const char *name;
    // True drags the row to the right by 200, which from left to right opens the pane at the
    // start; false drags it to the left.
    bool startPane;
    SlideActionKind kind;
    QString providerCall;
    QString hostCall;
};

TEST_F(SongRowDelegateTest, ActionsGoToTheProviderAndHostThenTheRowCloses) {
    const SongRowActionCase cases[] = {
        {"love", true, SlideActionKind::like, QStringLiteral("like 3"), QStringLiteral("hint=1")},
        {"follow", true, SlideActionKind::follow, {}, QStringLiteral("artist=1")},
        {"unfollow", false, SlideActionKind::unfollow, {}, QStringLiteral("artist=-1")},
        {"dislike", false, SlideActionKind::dislike, QStringLiteral("dislike 3"),
         QStringLiteral("hint=-1")},
    };
    // One view serves all the cases, so each depends on the action before it having closed the
    // row; the check on revealed() at the end of the loop keeps that true.
    build(songRowDelegateRows(), recordingHooks());
    for (const SongRowActionCase &c : cases) {
        access.calls.clear();
        host.calls.clear();
        drag(onRow(2), QPoint(c.startPane ? 200 : -200, 0));
        settle();
        // A copy held for the whole step, so the iterator found in it stays valid while the click
        // changes the row.
        const std::vector<SongRowActionPlace> places = delegate->actionPlaces();
        const auto place =
            std::find_if(places.begin(), places.end(),
                         [&c](const SongRowActionPlace &p) { return p.kind == c.kind; });
        // Stops the test before the iterator is read, in case the open pane lacks the action.
        ASSERT_NE(place, places.end()) << c.name;
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, place->rect.center());
        settle();
        // An empty expectation has to become an empty list; a list holding one empty string would
        // not compare equal to it.
        EXPECT_EQ(access.calls,
                  c.providerCall.isEmpty() ? QStringList{} : QStringList{c.providerCall})
            << c.name;
        EXPECT_EQ(host.calls, QStringList{c.hostCall}) << c.name;
        EXPECT_EQ(delegate->revealed(), 0) << c.name;
        EXPECT_TRUE(hooks.isEmpty()) << c.name;
        // Views change no song: the rating waits for the store.
        EXPECT_FALSE(model.entryAt(2).song->rating().has_value()) << c.name;
    }
}

TEST_F(SongRowDelegateTest, AClickOnAnOpenRowClosesItWithoutPlaying) {
    build(songRowDelegateRows(), recordingHooks());
    // Passing false opens the pane at the end, hence the negative 240 below.
    delegate->open(model.index(1), false);
    settle();
    ASSERT_EQ(delegate->revealed(), -240);
    QTest::mouseClick(viewport(), Qt::LeftButton, {},
                      delegate->geometryOf(model.index(1)).title.center());
    settle();
    // The slide back is over after settle(), but a play held back by this click would need the
    // full interval to show.
    waitOutDoubleClick();
    EXPECT_EQ(delegate->revealed(), 0);
    EXPECT_TRUE(hooks.isEmpty());
}

TEST_F(SongRowDelegateTest, ArtworkIsLoadedAtTheRowsPixelEdgeWithASkeletonUntilItCame) {
    std::vector<SongListEntry> rows = songRowDelegateRows();
    // Only row 0 gets this address, and the counts below hold only if no other row asks for
    // artwork.
    rows[0].song->attributes->artwork->url = QStringLiteral("https://img.test/a/{w}x{h}bb.jpg");
    build(rows);
    const int edge = delegate->rowPainter().imageEdge();
    // Pinned so that the sizes below can be followed: 62 at ratio 1 and 124 at ratio 2.
    ASSERT_EQ(edge, 62);
    const QPoint centre = delegate->geometryOf(model.index(0)).image.center();
    for (const int ratio : {1, 2}) {
        // The image has ratio times as many pixels while the view still paints in logical units,
        // which is how a high-density screen looks to the delegate.
        QImage image(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        view->render(&image);
        // One load per pixel edge: the view's own paint already asked at 1.
        ASSERT_EQ(loads.size(), static_cast<std::size_t>(ratio));
        // At ratio 2 the artwork already loaded at 62 must not count as enough; a second load at
        // 124 is expected.
        EXPECT_EQ(loads.back().pixelEdge, 62 * ratio);
        EXPECT_EQ(loads.back().url,
                  QStringLiteral("https://img.test/a/%1x%1bb.jpg").arg(62 * ratio));
        EXPECT_NE(image.pixelColor(centre * ratio), QColor(0, 200, 0)) << "a skeleton first";
        // Ends the loader's pause. The pump after it lets the coroutine hand over its image, and
        // only then is the painted colour read.
        scheduler.advance(50);
        ASSERT_TRUE(
            test::pumpUntil([this] { return delegate->artwork().loadsRunning() == 0; }, scheduler));
        // Cleared first, so the green found below comes from this paint alone.
        image.fill(Qt::white);
        view->render(&image);
        // pixelColor() counts device pixels, so the logical centre is multiplied by the ratio.
        EXPECT_EQ(image.pixelColor(centre * ratio), QColor(0, 200, 0)) << ratio;
        EXPECT_EQ(loads.size(), static_cast<std::size_t>(ratio)) << "loaded once";
    }
}

// The card the rows must look like, over the same song.
class SongRowCardParityTest : public SongRowDelegateTest {
protected:
    // The card as a list lays it out: in a column, at the list's width.
    SongCard *makeCard(const apple::SongPtr &song, int width, Qt::LayoutDirection direction,
                       int duplicateCount) {
        // The card builds its state holder through this factory, from the same access and store as
        // the rows, so both sides show the same data.
        SongCardDeps deps{access, host, [this](apple::SongPtr forSong) {
                              return std::make_unique<catalogue::SongBloc>(
                                  catalogue::SongBloc::initialStateFor(forSong), access, store,
                                  forSong);
                          }};
        SongCardOptions options;
        options.duplicateCount = duplicateCount;
        // Replacing the frame destroys the earlier one with its column and card, so a card
        // returned by makeCard() is valid only until the next call.
        frame = std::make_unique<QWidget>();
        frame->setLayoutDirection(direction);
        auto *column = new QVBoxLayout(frame.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *card = new SongCard(ui, deps, song, std::move(options));
        column->addWidget(card);
        // Takes up the rest of the 400 px, so the card keeps its natural height and can be
        // compared with a row.
        column->addStretch(1);
        frame->resize(width, 400);
        frame->show();
        // The row's size reaches the column through posted layout requests.
        EXPECT_TRUE(test::pumpUntil(
            [card] { return card->height() > ui::theme::UiKitRolesB::kDividerHeight; }, scheduler));
        return card;
    }
    // Where a piece of the card is; none when it takes no room.
    static QRect placeIn(const QWidget &card, const char *key) {
        // Searches by object name at any depth. The visibility test is relative to the card, so a
        // piece hidden inside it counts as absent whatever the state of the window.
        const auto *piece = card.findChild<QWidget *>(QString::fromLatin1(key));
        if (piece == nullptr || !piece->isVisibleTo(&card)) {
            return {};
        }
        return shown({piece->mapTo(&card, QPoint(0, 0)), piece->size()});
    }
    // Empty rectangles with different corners do not compare equal: QRect(5, 7, 0, 0) differs from
    // QRect(). Turning each into QRect() lets a missing piece match on both sides.
    static QRect shown(const QRect &rect) { return rect.isEmpty() ? QRect() : rect; }

    std::unique_ptr<QWidget> frame;
};

struct SongRowParityCase {
    const char *name;
    int width;
    Qt::LayoutDirection direction;
    int duplicateCount;
    std::optional<qint64> rating;
    bool explicitSong;
    bool filtersAccept;
    QString album;
};

TEST_F(SongRowCardParityTest, PiecesSitWhereTheCardPutsThem) {
    const SongRowParityCase cases[] = {
        {"plain", 480, Qt::LeftToRight, 1, std::nullopt, false, true,
         QStringLiteral("Neon Harbour")},
        {"lovedExplicitRepeated", 1024, Qt::LeftToRight, 3, 1, true, true,
         QStringLiteral("Neon Harbour")},
        {"dislikedSkipped", 599, Qt::LeftToRight, 1, -1, false, false,
         QStringLiteral("Neon Harbour")},
        {"ratingLoading", 599, Qt::LeftToRight, 1, 100, false, true, QStringLiteral("Cold Light")},
        {"narrowLongAlbum", 260, Qt::LeftToRight, 2, 1, false, true,
         QStringLiteral("A very long album name that cannot fit in a narrow row")},
        {"rightToLeft", 599, Qt::RightToLeft, 4, 1, true, false, QStringLiteral("Neon Harbour")},
    };
    // The default rows only bring up a delegate with its painter. The layouts below are asked for
    // at each case's own width, so the view's width has no part in them.
    build(songRowDelegateRows());
    for (const SongRowParityCase &c : cases) {
        // A fresh song for each case, because its attributes are changed in place and would
        // otherwise carry over.
        const apple::SongPtr song =
            songListTestSong(QStringLiteral("9"), QStringLiteral("GBPAR0000009"));
        song->attributes->rating = c.rating;
        song->attributes->albumName = c.album;
        if (c.explicitSong) {
            song->attributes->contentRating = QStringLiteral("explicit");
        }
        // Set before the card is made and before filterMark() is read, so both sides judge the
        // song by the same filters.
        host.filtersAccept = c.filtersAccept;
        SongCard *card = makeCard(song, c.width, c.direction, c.duplicateCount);
        model.setSongs({{song, c.duplicateCount}});
        // No song is set as current on the host in this test, so the row's content is built
        // without a playing mark to match the card.
        const SongRowContent content =
            songRowContent(*song, c.duplicateCount, model.filterMark(0), SongPlayMark::none);
        // Laid out from (0, 0), so the places can be compared directly with those measured from
        // the card's own corner.
        const SongRowGeometry g = delegate->rowPainter().layout(
            QRect(0, 0, c.width, delegate->rowPainter().rowHeight()), content, c.direction);
        EXPECT_EQ(card->height(), delegate->rowPainter().rowHeight()) << c.name;
        EXPECT_EQ(shown(g.body), placeIn(*card, "song_card_tap_area")) << c.name;
        EXPECT_EQ(shown(g.image), placeIn(*card, "song_image")) << c.name;
        EXPECT_EQ(shown(g.explicitMark), placeIn(*card, "song_explicit_content")) << c.name;
        EXPECT_EQ(shown(g.title), placeIn(*card, "song_name")) << c.name;
        EXPECT_EQ(shown(g.badge), placeIn(*card, "song_duplicate_count")) << c.name;
        EXPECT_EQ(shown(g.artist), placeIn(*card, "artist_name")) << c.name;
        EXPECT_EQ(shown(g.release), placeIn(*card, "release_date")) << c.name;
        EXPECT_EQ(shown(g.album), placeIn(*card, "album_name")) << c.name;
        EXPECT_EQ(shown(g.filter), placeIn(*card, "song_filter_icon")) << c.name;
        EXPECT_EQ(shown(g.favorite), placeIn(*card, "song_favorite_icon")) << c.name;
    }
}

TEST_F(SongRowCardParityTest, RowsPaintLikeTheCard) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Drops the last pass's view before build() gives the shared model new songs; build()
        // itself would let go of the old view only after making the new one.
        view.reset();
        // Starts with no rows, so its wait for a layout ends at once; the song arrives later and
        // has its own wait below.
        build({}, {}, 599, direction);
        const apple::SongPtr song =
            songListTestSong(QStringLiteral("9"), QStringLiteral("GBPAR0000009"));
        song->attributes->rating = 1;
        song->attributes->contentRating = QStringLiteral("explicit");
        // Comes before the card and the row are made, so both show the song as playing.
        host.setCurrent(song, PlayerStateType::play);
        SongCard *card = makeCard(song, 599, direction, 3);
        model.setSongs({{song, 3}});
        // Cut to the height of one row, so the picture of the list has the same size as that of
        // the card.
        view->resize(599, delegate->rowPainter().rowHeight());
        ASSERT_TRUE(test::pumpUntil(
            [this] { return view->visualRect(model.index(0)).height() > 0; }, scheduler));
        for (const int ratio : {1, 2}) {
            const auto shot = [ratio](QWidget &widget) {
                QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                widget.render(&image);
                return image;
            };
            const QImage fromCard = shot(*card);
            const QImage fromList = shot(*view);
            // Stops here on a mismatch, since the loops below read both images with the card's
            // bounds.
            ASSERT_EQ(fromCard.size(), fromList.size());
            int differing = 0;
            for (int y = 0; y < fromCard.height(); ++y) {
                for (int x = 0; x < fromCard.width(); ++x) {
                    const QColor a = fromCard.pixelColor(x, y);
                    const QColor b = fromList.pixelColor(x, y);
                    // A pixel counts once if its worst channel is more than 48 off: (200, 100, 50)
                    // against (150, 100, 50) differs by 50 and counts, a difference of 48 does
                    // not.
                    if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())}) > 48) {
                        ++differing;
                    }
                }
            }
            const int total = fromCard.width() * fromCard.height();
            // Left to right at ratio 1 the two are the same to the pixel. Edges
            // may differ by a shade elsewhere: the card scales its playing mark
            // and glyphs from the screen's ratio where the rows paint at the
            // target's, and right-aligned text may sit a fraction of a pixel
            // apart.
            const bool exact = direction == Qt::LeftToRight && ratio == 1;
            // The allowance grows with the picture. If a row were 80 high, 599 x 80 = 47920 pixels
            // would allow 798 at ratio 1, and four times as many pixels would allow 3194 at ratio
            // 2. The exact case allows no pixel over the limit of 48.
            EXPECT_LE(differing, exact ? 0 : total / 60)
                << (direction == Qt::RightToLeft ? "rtl x" : "ltr x") << ratio << ": " << differing
                << " of " << total;
        }
    }
}

} // namespace
} // namespace lirva::app::components::song
