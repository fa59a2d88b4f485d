/*
 * Drives a pull-to-refresh wrapper and a screen-size root through the events a user would cause,
 * and counts the callbacks they make. Wheel notches, keys and resizes are delivered synchronously,
 * so a count can be checked on the next line. The refresh indicator runs on a virtual scheduler
 * and moves on when the test advances it. The counters live outside the widgets, which reach them
 * through captured references.
 */
#include "app/ui/custom_refresher.h"
#include "app/ui/relative_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

void refresherWheel(QWidget *target, int dy) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // The angle delta carries dy, where 120 is one notch and a positive value scrolls up; the
    // pixel delta stays empty, as with a plain mouse wheel.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// Made first in each test, so the theme, scheduler and counters outlive the refresher that refers
// to them.
struct RefresherFixture {
    theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    int refreshes = 0;
    int loads = 0;
    QScrollArea *makeArea(int contentHeight) {
        auto *area = new QScrollArea;
        auto *content = new QLabel(QStringLiteral("rows"));
        content->setFixedHeight(contentHeight);
        area->setWidget(content);
        return area;
    }
};

TEST(CustomRefresherRules, PullingPastTheTopRefreshesAndTheIndicatorTurnsOnceAndGoes) {
    RefresherFixture f;
    CustomRefresher refresher({f.theme, f.scheduler}, f.makeArea(2000), [&f] { ++f.refreshes; });
    refresher.resize(300, 400);
    refresher.show();
    auto *area = refresher.findChild<QScrollArea *>();
    // The area already stands at its top, so this notch cannot scroll. One notch past the edge is
    // not enough to refresh; the second is.
    refresherWheel(area->viewport(), 120);
    EXPECT_EQ(f.refreshes, 0);
    refresherWheel(area->viewport(), 120);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(refresher.isHeaderShown());
    f.scheduler.advance(600);
    EXPECT_FALSE(refresher.isHeaderShown());
}

TEST(CustomRefresherRules, TheRefreshKeyRefreshes) {
    RefresherFixture f;
    CustomRefresher refresher({f.theme, f.scheduler}, f.makeArea(2000), [&f] { ++f.refreshes; });
    refresher.show();
    QApplication::setActiveWindow(&refresher);
    auto *area = refresher.findChild<QScrollArea *>();
    area->setFocus();
    QTest::keyClick(area, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.refreshes, 1);
    QTest::keyClick(area, Qt::Key_F5);
    EXPECT_EQ(f.refreshes, 2);
}

TEST(CustomRefresherRules, WithoutALoadMoreActionThereIsNoFooter) {
    RefresherFixture f;
    CustomRefresher plain({f.theme, f.scheduler}, f.makeArea(2000), [] {});
    EXPECT_FALSE(plain.hasFooter());
    CustomRefresher paged(
        {f.theme, f.scheduler}, f.makeArea(2000), [] {}, [&f] { ++f.loads; });
    paged.resize(300, 400);
    paged.show();
    auto *area = paged.findChild<QScrollArea *>();
    // Starting from the very end makes both notches push past it instead of scrolling the rows;
    // the two together load once.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    refresherWheel(area->viewport(), -120);
    refresherWheel(area->viewport(), -120);
    EXPECT_EQ(f.loads, 1);
    EXPECT_TRUE(paged.isFooterShown());
}

TEST(RelativeScreenRules, HandsEveryNewScreenOnAndReloadsTheThemeOnlyWhenItTurns) {
    std::vector<base::di::ScreenInfo> screens;
    int themeLoads = 0;
    RelativeScreen root(
        new QLabel(QStringLiteral("page")),
        [&screens](const base::di::ScreenInfo &info) { screens.push_back(info); },
        [&themeLoads] { ++themeLoads; });
    // Sized before it is shown, so the first report already carries 1024 by 700.
    root.resize(1024, 700);
    root.show();
    EXPECT_EQ(themeLoads, 1);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().width, 1024);
    EXPECT_EQ(screens.back().height, 700);
    EXPECT_EQ(RelativeScreen::designSize(), QSize(375, 812));
    // Still wider than high, so the new size is reported but the theme stays; 600 by 900 below
    // turns the screen upright and loads it a second time.
    root.resize(900, 700);
    EXPECT_EQ(screens.back().width, 900);
    EXPECT_EQ(themeLoads, 1);
    root.resize(600, 900);
    EXPECT_EQ(themeLoads, 2);
}

} // namespace
} // namespace lirva::app::ui
