/*
 * Drives a swipeable row with synthetic mouse and touch events and checks how far it slides, which
 * actions it uncovers and whether a press counts as a tap. A test calls build first, which fills
 * wrapper and surface, then drags in wrapper coordinates and calls settle so that the slide
 * finishes on the virtual clock before revealed is read. The row's taps land in counters and the
 * handlers' names in a list, so a test can also show that a gesture triggered nothing.
 */
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/slidable_wrapper.h"
#include "app/components/slide_actions.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::components {
namespace {

// A 400 × 60 row that counts its clicks, inside the swipe wrapper.
class SlidableWrapperTest : public ::testing::Test {
protected:
    // May be called again within a test: the new wrapper replaces the old one and surface is
    // pointed at the new row, but taps, doubleTaps and calls carry on from their earlier values.
    void build(bool ratings = true, Qt::LayoutDirection direction = Qt::LeftToRight) {
        auto *row = new AppleInteractiveSurface(ui);
        row->setOnTap([this] { ++taps; });
        row->setOnDoubleTap([this] { ++doubleTaps; });
        // Like and dislike start empty, and an empty handler yields no action. With ratings off
        // each pane is left with a single button.
        SlidableHandlers handlers{.like = {},
                                  .dislike = {},
                                  .follow = [this] { calls << QStringLiteral("follow"); },
                                  .unfollow = [this] { calls << QStringLiteral("unfollow"); }};
        if (ratings) {
            handlers.like = [this] { calls << QStringLiteral("like"); };
            handlers.dislike = [this] { calls << QStringLiteral("dislike"); };
        }
        wrapper = std::make_unique<SlidableWrapper>(ui, row, handlers);
        wrapper->setLayoutDirection(direction);
        // The positions used below rest on this size: half of 400 gives a 200 px pane, and two
        // actions share it at 100 px each.
        wrapper->resize(400, 60);
        // A widget counts as visible only when its ancestors are shown, so the isVisible checks on
        // the actions need this call.
        wrapper->show();
        surface = row;
    }

    // Positions in the wrapper's (fixed) frame; the row under the pointer
    // moves while it slides, so each event is aimed at where it is now.
    [[nodiscard]] QPoint onRow(QPoint inWrapper) const {
        // With the row slid 200 px to the right, wrapper point (300, 30) becomes (100, 30) on the
        // row.
        return surface->mapFromGlobal(wrapper->mapToGlobal(inWrapper));
    }
    void press(QPoint at) { QTest::mousePress(surface, Qt::LeftButton, {}, onRow(at)); }
    void moveTo(QPoint at) { QTest::mouseMove(surface, onRow(at)); }
    void release(QPoint at) { QTest::mouseRelease(surface, Qt::LeftButton, {}, onRow(at)); }
    // A drag in steps of at most 10 px, released where it ends.
    void drag(QPoint from, QPoint by) {
        press(from);
        // The longer axis sets the count: (80, 0) gives 8 moves, while (7, 0) gives 0, raised to 1
        // so that there is still one move and no division by zero.
        const int steps = std::max(1, std::max(std::abs(by.x()), std::abs(by.y())) / 10);
        for (int step = 1; step <= steps; ++step) {
            // Multiplying before dividing makes the last move land exactly on the end point. For
            // -81 in 8 steps, dividing first would round to -10 and stop at -80, on the other side
            // of a threshold tested below.
            moveTo(from + by * step / steps);
        }
        release(from + by);
    }
    // Advances virtual time only, so no test really waits. 400 ms has to cover the whole snap
    // animation.
    void settle() { scheduler.advance(400); }

    template <typename T>
    T *find(const char *key) const {
        // Searches by object name through the whole subtree and returns null when no action has
        // that name.
        return wrapper->findChild<T *>(QString::fromLatin1(key));
    }

    // Members are destroyed in reverse order, so the wrapper goes before the context, scheduler
    // and theme it was built from.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    std::unique_ptr<SlidableWrapper> wrapper;
    AppleInteractiveSurface *surface = nullptr;
    int taps = 0;
    int doubleTaps = 0;
    QStringList calls;
};

// dragX is in screen pixels, positive to the right. revealedAfter is signed by pane instead,
// positive for start and negative for end, so in a right-to-left row a drag of -80 gives +200.
struct SlidableSnapCase {
    const char *name;
    Qt::LayoutDirection direction;
    int dragX;
    double revealedAfter;
};

class SlidableSnapTest
    : public SlidableWrapperTest
    , public ::testing::WithParamInterface<SlidableSnapCase> {};

// Half of 400 is the pane; a release opens it from 40 % of that, 80 px.
TEST_P(SlidableSnapTest, ReleaseSnapsOpenOrClosedAndNeverClicks) {
    const SlidableSnapCase &c = GetParam();
    build(true, c.direction);
    drag(QPoint(200, 30), QPoint(c.dragX, 0));
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), c.revealedAfter);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(doubleTaps, 0);
}

// The 80 and 79 cases pin both sides of the threshold, and the 350 case shows the slide stopping
// at the pane's width. The names become part of the test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Drags, SlidableSnapTest,
    ::testing::Values(SlidableSnapCase{"ltrStartOpens", Qt::LeftToRight, 80, 200},
                      SlidableSnapCase{"ltrStartShortCloses", Qt::LeftToRight, 79, 0},
                      SlidableSnapCase{"ltrEndOpens", Qt::LeftToRight, -120, -200},
                      SlidableSnapCase{"ltrFarDragStopsAtHalf", Qt::LeftToRight, 350, 200},
                      SlidableSnapCase{"rtlLeftwardOpensStart", Qt::RightToLeft, -80, 200},
                      SlidableSnapCase{"rtlRightwardOpensEnd", Qt::RightToLeft, 120, -200},
                      SlidableSnapCase{"rtlShortCloses", Qt::RightToLeft, 60, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// expectedLeft is in wrapper coordinates. Mirroring a 100 px action in a 400 px row turns left
// edge x into 300 - x, so like moves from 0 to 300 and follow from 100 to 200.
TEST_F(SlidableWrapperTest, PanesSitOnTheLeadingAndTrailingSidesAndMirror) {
    struct SideCase {
        Qt::LayoutDirection direction;
        int dragX;
        const char *key;
        int expectedLeft;
    } cases[] = {
        // Like is the first of two start actions: the leading 100 px.
        {Qt::LeftToRight, 200, "slide_action_like", 0},
        {Qt::LeftToRight, 200, "slide_action_follow", 100},
        {Qt::RightToLeft, -200, "slide_action_like", 300},
        {Qt::RightToLeft, -200, "slide_action_follow", 200},
        // Dislike is last of the end pane: the trailing edge.
        {Qt::LeftToRight, -200, "slide_action_dislike", 300},
        {Qt::RightToLeft, 200, "slide_action_dislike", 0},
    };
    for (const SideCase &c : cases) {
        // A fresh wrapper for each case starts closed, so the drag is measured from zero and not
        // from the pane the last case left open.
        build(true, c.direction);
        drag(QPoint(200, 30), QPoint(c.dragX, 0));
        settle();
        const auto *action = find<BaseSlideAction>(c.key);
        ASSERT_NE(action, nullptr) << c.key;
        EXPECT_TRUE(action->isVisible()) << c.key;
        EXPECT_EQ(action->geometry(), QRect(c.expectedLeft, 0, 100, 60)) << c.key;
        // The row itself moved out of the way by the pane's width.
        EXPECT_EQ(std::abs(surface->geometry().x()), 200) << c.key;
    }
}

// The first clear direction decides the whole gesture. The later 120 px sideways is well over the
// 80 px threshold, yet it has no effect because the pointer had already gone 10 px down.
TEST_F(SlidableWrapperTest, VerticalMovementFirstNeverSlidesTheRow) {
    build();
    press(QPoint(200, 30));
    moveTo(QPoint(201, 40)); // down 10 px first: the list's gesture
    moveTo(QPoint(320, 42));
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
    release(QPoint(320, 42));
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
    // The action exists while the row is closed; it is hidden, not missing.
    EXPECT_EQ(find<BaseSlideAction>("slide_action_like")->isVisible(), false);
}

TEST_F(SlidableWrapperTest, MovementWithinTheSlopIsStillAClick) {
    build();
    drag(QPoint(200, 30), QPoint(7, 0));
    settle();
    EXPECT_EQ(taps, 1);
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
}

TEST_F(SlidableWrapperTest, AClickRightAfterASlideIsASingleTapNotADoubleTap) {
    build();
    // Sent as a real drag so that the window remembers its press, which is what turns the next
    // press into a double-click event.
    drag(QPoint(200, 30), QPoint(40, 0)); // too short: slides back closed
    settle();
    ASSERT_DOUBLE_EQ(wrapper->revealed(), 0);
    // The window pairs the next press with the slide's press.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, onRow(QPoint(200, 30)));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, onRow(QPoint(200, 30)));
    EXPECT_EQ(doubleTaps, 0);
    // The clock is not advanced after the release, so the tap has to arrive with it.
    EXPECT_EQ(taps, 1);
}

TEST_F(SlidableWrapperTest, ActionRunsFeedbackThenHandlerThenCloses) {
    build();
    QStringList order;
    // The hooks object is shared beyond this fixture, and the lambda refers to a local list.
    IconButtonHooks::shared().tapFeedback = [&] { order << QStringLiteral("feedback"); };
    drag(QPoint(100, 30), QPoint(200, 0));
    settle();
    ASSERT_DOUBLE_EQ(wrapper->revealed(), 200);
    auto *like = find<BaseSlideAction>("slide_action_like");
    QTest::mouseClick(like, Qt::LeftButton, {}, QPoint(50, 30));
    order << calls;
    // Cleared before order goes out of scope; a later button press would otherwise append to a
    // dead list.
    IconButtonHooks::shared().tapFeedback = nullptr;
    EXPECT_EQ(order, (QStringList{QStringLiteral("feedback"), QStringLiteral("like")}));
    // The action starts the closing slide, which still needs its time on the clock.
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
    EXPECT_EQ(taps, 0);
}

TEST_F(SlidableWrapperTest, ArtistRowsHaveOneActionFillingEachPane) {
    build(false);
    EXPECT_EQ(wrapper->startActions().size(), 1U);
    EXPECT_EQ(wrapper->endActions().size(), 1U);
    EXPECT_EQ(find<BaseSlideAction>("slide_action_like"), nullptr);
    drag(QPoint(300, 30), QPoint(-150, 0));
    settle();
    const auto *unfollow = find<BaseSlideAction>("slide_action_unfollow");
    // A lone action takes the pane's full 200 px instead of half of it.
    EXPECT_EQ(unfollow->geometry(), QRect(200, 0, 200, 60));
    QTest::mouseClick(const_cast<BaseSlideAction *>(unfollow), Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_EQ(calls, QStringList{QStringLiteral("unfollow")});
}

TEST_F(SlidableWrapperTest, ClickOnAnOpenRowClosesItWithoutTapping) {
    build();
    drag(QPoint(300, 30), QPoint(-150, 0));
    settle();
    ASSERT_DOUBLE_EQ(wrapper->revealed(), -200);
    // The open row covers -200 to 199 of the wrapper, so x = 100 still hits it, at 300 in its own
    // coordinates.
    QTest::mouseClick(surface, Qt::LeftButton, {}, onRow(QPoint(100, 30)));
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
    EXPECT_EQ(taps, 0);
}

// The threshold counts from where the drag began. Going back 81 px leaves 119 px showing, which
// would open a closed row but closes an open one; going back 60 px leaves 140 px and snaps open
// again.
TEST_F(SlidableWrapperTest, DraggingAnOpenRowBackClosesIt) {
    build();
    drag(QPoint(100, 30), QPoint(150, 0));
    settle();
    ASSERT_DOUBLE_EQ(wrapper->revealed(), 200);
    // From open, back by more than 40 % of the pane (80 px) closes.
    drag(QPoint(300, 30), QPoint(-81, 0));
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 0);
    drag(QPoint(100, 30), QPoint(150, 0));
    settle();
    drag(QPoint(300, 30), QPoint(-60, 0));
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 200);
    EXPECT_EQ(taps, 0);
}

TEST_F(SlidableWrapperTest, ActionColoursAndLabelsFollowTheirKind) {
    build();
    struct ColourCase {
        const char *key;
        QString label;
        QColor color;
    } cases[] = {
        {"slide_action_like", QStringLiteral("Love"), QColor(0xFF, 0x4D, 0x8D)},
        {"slide_action_follow", QStringLiteral("Follow"), QColor(0xFF, 0x4D, 0x8D)},
        {"slide_action_unfollow", QStringLiteral("Unfollow"), theme.colors().onSurface},
        {"slide_action_dislike", QStringLiteral("Dislike"), theme.colors().onSurface},
    };
    for (const ColourCase &c : cases) {
        const auto *action = find<BaseSlideAction>(c.key);
        ASSERT_NE(action, nullptr) << c.key;
        EXPECT_EQ(action->label(), c.label);
        EXPECT_EQ(action->color(), c.color) << c.key;
        // No pointer has touched the actions, so the painted fill is the plain colour.
        EXPECT_EQ(action->currentFill(), c.color) << c.key;
    }
    // Light theme: ink on the accent (white reads at only 3.1:1 there) and
    // white on the dark on-surface.
    EXPECT_EQ(find<BaseSlideAction>("slide_action_like")->foreground(), QColor(0x07, 0x09, 0x12));
    EXPECT_EQ(find<BaseSlideAction>("slide_action_dislike")->foreground(), QColor(Qt::white));
}

TEST_F(SlidableWrapperTest, DarkThemeUndoingPanesAreARaisedContainerNotNearWhite) {
    // Set before build, so the actions are created under the dark scheme; switching the theme
    // under an existing row is not covered here.
    theme.setBrightness(ui::theme::Brightness::dark);
    build();
    for (const char *key : {"slide_action_unfollow", "slide_action_dislike"}) {
        const auto *action = find<BaseSlideAction>(key);
        ASSERT_NE(action, nullptr) << key;
        // The dark scheme's highest surface container, with white content.
        EXPECT_EQ(action->color(), QColor(0x20, 0x26, 0x3A)) << key;
        EXPECT_EQ(action->foreground(), QColor(Qt::white)) << key;
    }
    EXPECT_EQ(find<BaseSlideAction>("slide_action_like")->foreground(), QColor(0x07, 0x09, 0x12));
}

TEST_F(SlidableWrapperTest, TouchDragSlidesTheRowLikeTheMouse) {
    build();
    // Static, so a repeated run in the same process reuses the device instead of registering
    // another.
    static QPointingDevice *touchscreen = QTest::createTouchDevice();
    QWidget *window = wrapper->window();
    const auto at = [&](QPoint inWrapper) { return wrapper->mapTo(window, inWrapper); };
    // Each temporary sequence is sent when its statement ends, so press, moves and release arrive
    // one by one. Points are given in the window's frame, which stays put while the row slides.
    QTest::touchEvent(window, touchscreen).press(0, at(QPoint(100, 30)), window);
    for (int x = 110; x <= 200; x += 10) {
        QTest::touchEvent(window, touchscreen).move(0, at(QPoint(x, 30)), window);
    }
    QTest::touchEvent(window, touchscreen).release(0, at(QPoint(200, 30)), window);
    settle();
    EXPECT_DOUBLE_EQ(wrapper->revealed(), 200);
    EXPECT_EQ(taps, 0);
}

} // namespace
} // namespace lirva::app::components
