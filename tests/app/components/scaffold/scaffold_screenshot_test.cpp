/*
 * Builds the application frame in a real window, drives it through the router, saves pictures of
 * it and checks how pages slide in and out. Each test makes a fresh ScaffoldScreenshotBed, which
 * wires theme, virtual clock, preferences, page registry, router and scaffold together, and then
 * opens routes through the bed's router delegate. Animations run on that virtual clock, so a test
 * has to advance it before looking at a settled frame. The binding tests stop it partway and
 * compare opacity, offset and pixels with worked values.
 */
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/base/navigation/route_id.h"
#include "app/components/scaffold/adaptive_navigation_body_transition.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/remembered_navigation_list.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/screens/unknown/unknown_page.h"
#include "app/ui/backdrop_blur.h"
#include "app/ui/theme/custom_theme.h"
#include "router/router_view.h"
#include "tests/app/components/scaffold/frame_stubs.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

// The app's frame as the app shows it: the real router in the scaffold, its
// routes' pages a stub page of a screen (none is built yet) and the
// not-found page for the rest, and a stub mini player under the content.
struct ScaffoldScreenshotBed {
    // home is given the registry while it is still empty, so the routes have to be registered
    // here, before the first navigation. The page builders capture this, so a bed must not be
    // copied or moved once built.
    ScaffoldScreenshotBed(ui::theme::Brightness brightness, int width,
                          Qt::LayoutDirection direction)
        : theme(brightness)
        , registry(std::make_shared<base::navigation::PageRegistry>())
        , home(base::navigation::NavlvRouterDelegate::home(registry)) {
        for (const base::navigation::RouteInfo &route : base::navigation::allRoutes()) {
            if (route.id == base::navigation::RouteId::unknown) {
                continue;
            }
            registry->set(route.id, [this](const router::RouteState &) {
                return std::make_unique<test::FrameStubPage>(this->theme);
            });
        }
        registry->setFallback([this](const router::RouteState &state) {
            return std::make_unique<screens::unknown::UnknownPage>(
                ui::UiContext{this->theme, scheduler},
                [this] { home->replace(QUrl(QStringLiteral("home"))); }, state.location());
        });
        // Each picture starts at the top of its lists.
        NavigationScrollMemory::sideOffset() = 0;
        // Both offsets are reached through static functions and outlive any one bed; without the
        // reset, scrolling done in one test could show in the next picture.
        NavigationScrollMemory::drawerOffset() = 0;
        // Qt hands direction, palette and font down to child widgets, so the scaffold takes all
        // three from the window.
        window.setLayoutDirection(direction);
        window.setPalette(theme.theme().palette());
        window.setFont(theme.theme().font(theme.theme().text.bodyMedium));
        MenuEnvironment menu;
        menu.push = [this](const QUrl &uri) { home->push(uri); };
        AppBarEnvironment bar;
        bar.openSettings = [this] { base::navigation::SettingsNavigate::open(*home); };
        bar.openNotifications = [this] { base::navigation::NotificationsNavigate::open(*home); };
        view = new router::RouterView(*home);
        scaffold = new AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, menu, bar,
                                        view, AdaptiveScaffold::Options{}, &window);
        new RouterScaffoldBinding(*scaffold, *home, view);
        scaffold->playControlSlot()->setPlayControl(new test::FrameStubPlayControl(theme));
        window.resize(width, 720);
        // No layout holds the scaffold, so it is given the window's size by hand; change both
        // sizes together.
        scaffold->setGeometry(0, 0, width, 720);
        // isVisible() is true only when a widget's ancestors are visible too, so the tests need
        // the window shown.
        window.show();
    }

    // The order of the members matters. home needs the registry, and the window, declared after
    // the objects its widgets use, is destroyed before them and takes its child widgets along
    // while those objects still exist.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences preferences;
    std::shared_ptr<base::navigation::PageRegistry> registry;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> home;
    QWidget window;
    router::RouterView *view = nullptr;
    AdaptiveScaffold *scaffold = nullptr;
};

// The arg() calls fill %1, %2 and %3 in turn: dark, 420 and "_drawer" give
// scaffold_dark_420_drawer. An empty suffix leaves the name ending in the width.
QString scaffoldScreenshotName(ui::theme::Brightness brightness, int width, const char *suffix) {
    return QStringLiteral("scaffold_%1_%2%3")
        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                       : QStringLiteral("light"))
        .arg(width)
        .arg(QString::fromLatin1(suffix));
}

// The widths are two pairs one pixel apart, so a layout that changes at 600 or at 1024 is pictured
// on both sides of the change.
TEST(ScaffoldScreenshotTest, TheFrameAtTheFourWidthsInBothThemesWithTheRouterInside) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        for (const int width : {599, 600, 1023, 1024}) {
            ScaffoldScreenshotBed bed(brightness, width, Qt::LeftToRight);
            // A destination of the menu: its page inside, the entry marked
            // in the navigation, the mini player under it all.
            base::navigation::RecentNavigate::open(*bed.home, 0);
            // A thousand virtual milliseconds carry the opening transition past its end without
            // any waiting; processEvents() then delivers what Qt has queued, so the picture shows
            // the finished frame.
            bed.scheduler.advance(1000);
            QApplication::processEvents();
            EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/recent"));
            EXPECT_NE(bed.scaffold->findChild<QWidget *>(QStringLiteral("frame_stub_page")),
                      nullptr);
            EXPECT_TRUE(bed.scaffold->playControlSlot()->isVisible());
            EXPECT_EQ(bed.scaffold->playControlSlot()->height(), 64);
            EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                     scaffoldScreenshotName(brightness, width, ""))
                             .isEmpty());
        }
    }
}

TEST(ScaffoldScreenshotTest, RightToLeftAndTheOpenDrawer) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        for (const int width : {600, 1024}) {
            ScaffoldScreenshotBed bed(brightness, width, Qt::RightToLeft);
            base::navigation::SearchNavigate::open(*bed.home);
            bed.scheduler.advance(1000);
            EXPECT_FALSE(lirva::test::saveScreenshot(
                             bed.window, scaffoldScreenshotName(brightness, width, "_rtl"))
                             .isEmpty());
        }
        ScaffoldScreenshotBed bed(brightness, 420, Qt::LeftToRight);
        base::navigation::FeedNavigate::open(*bed.home);
        bed.scheduler.advance(1000);
        // The drawer opens once the page has settled, and the clock moves on again for the
        // drawer's own animation, so neither is caught halfway.
        bed.scaffold->openDrawer();
        bed.scheduler.advance(1000);
        // Stops the test if there is no drawer, because the grab count below is read through this
        // pointer.
        ASSERT_NE(bed.scaffold->drawer(), nullptr);
        EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                 scaffoldScreenshotName(brightness, 420, "_drawer"))
                         .isEmpty());
        // The blur was made once for the open drawer, not per frame.
        EXPECT_EQ(bed.scaffold->drawer()->backdrop()->grabCount(), 1);
    }
}

// The not-found page in the frame: its own bar (the back arrow, mirrored in
// right-to-left, and the title), the note and the way home, no mini player.
TEST(ScaffoldScreenshotTest, TheNotFoundPageInTheFrame) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                ScaffoldScreenshotBed bed(brightness, width, direction);
                // Two pushes put the page under test on top of another one. The second address
                // holds the odd text zq-missing, which no ordinary label would contain, so finding
                // it below means the address reached the screen.
                bed.home->push(QUrl(QStringLiteral("recent/nowhere?tabIndex=0")));
                bed.home->push(QUrl(QStringLiteral("zq-missing/route")));
                bed.scheduler.advance(1000);
                QApplication::processEvents();
                ASSERT_NE(bed.scaffold->customAppBar(), nullptr);
                EXPECT_FALSE(bed.scaffold->appBar()->isVisible());
                EXPECT_FALSE(bed.scaffold->playControlSlot()->isVisible());
                auto *back = bed.scaffold->customAppBar()->findChild<components::BackIconButton *>(
                    QStringLiteral("unknown_page_back"));
                ASSERT_NE(back, nullptr);
                // The back arrow, turned round once by its view in
                // right-to-left.
                EXPECT_EQ(back->glyphView()->glyph(), components::Glyph::back);
                EXPECT_EQ(back->glyphView()->drawsMirrored(), direction == Qt::RightToLeft);
                // The arrow stands at the leading edge.
                const int x = back->mapTo(&bed.window, QPoint(0, 0)).x();
                // Qt's x grows to the right in both layout directions, so the leading edge is a
                // small x left-to-right and a large one right-to-left. The limit is the window's
                // middle: 299 at width 599, by integer division, and 512 at 1024.
                if (direction == Qt::RightToLeft) {
                    EXPECT_GT(x, width / 2);
                } else {
                    EXPECT_LT(x, width / 2);
                }
                // Nothing on screen reads like a route.
                for (const QLabel *label : bed.window.findChildren<QLabel *>()) {
                    // findChildren() searches the whole tree, hidden labels included, so the
                    // address may not sit in an unseen label either.
                    EXPECT_FALSE(label->text().contains(QStringLiteral("zq-missing")))
                        << label->text().toStdString();
                    EXPECT_FALSE(label->text().contains(QStringLiteral("404")))
                        << label->text().toStdString();
                }
                EXPECT_FALSE(lirva::test::saveScreenshot(
                                 bed.window, scaffoldScreenshotName(brightness, width,
                                                                    direction == Qt::RightToLeft
                                                                        ? "_not_found_rtl"
                                                                        : "_not_found"))
                                 .isEmpty());
            }
        }
    }
}

// isRunning() is checked for a page coming in and isLeaving() for one going out. They are read
// separately because a push must start only the first and a pop only the second.
TEST(RouterScaffoldBindingTest, APushedPageSlidesInAndAPoppedOneSlidesOutOverThePageBelow) {
    ScaffoldScreenshotBed bed(ui::theme::Brightness::light, 1200, Qt::LeftToRight);
    base::navigation::FeedNavigate::open(*bed.home);
    AdaptiveNavigationBodyTransition *body = bed.scaffold->bodyTransition();
    EXPECT_TRUE(body->isRunning());
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/feed"));
    bed.scheduler.advance(300);
    EXPECT_FALSE(body->isRunning());
    base::navigation::RatingNavigate::open(*bed.home, -1);
    EXPECT_TRUE(body->isRunning());
    // The disliked songs title the bar; the navigation marks the liked ones.
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("disliked"));
    EXPECT_EQ(bed.scaffold->items()[static_cast<std::size_t>(bed.scaffold->selectedIndex())].route,
              QStringLiteral("love"));
    bed.scheduler.advance(300);
    EXPECT_FALSE(body->isLeaving());

    bed.home->pop();
    // The page below is there in full at once; the popped one leaves over it.
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/feed"));
    EXPECT_FALSE(body->isRunning());
    // The clock has not moved since the pop, so full opacity and x at 0 show that the page below
    // does not animate at all.
    EXPECT_EQ(body->opacity(), 1);
    EXPECT_EQ(body->content()->x(), 0);
    EXPECT_TRUE(body->isLeaving());
    EXPECT_TRUE(body->leavingLayer()->isVisible());
    EXPECT_EQ(body->leavingOpacity(), 1);
    EXPECT_EQ(body->leavingOffset(), 0);
    // 180 ms on the ease-in cubic curve run backwards: the route's value t
    // falls linearly from 1 and the page shows at t³.
    bed.scheduler.advance(48); // t = 132 / 180
    // 132 / 180 is 0.7333, and its cube is 0.3944. The offset grows as the opacity falls, towards
    // 0.018 of the body's width: for a body 1000 wide it would be 0.6056 × 18, about 10.9.
    EXPECT_NEAR(body->leavingOpacity(), 0.3944, 0.001);
    EXPECT_NEAR(body->leavingOffset(), (1 - 0.3944) * 0.018 * body->width(), 0.05);
    bed.scheduler.advance(48); // t = 84 / 180
    EXPECT_NEAR(body->leavingOpacity(), 0.1016, 0.001);
    EXPECT_TRUE(body->isLeaving());
    // 48 + 48 + 83 is 179 ms, one short of the end, so the page is still leaving; the next
    // millisecond makes 180 and must end it and hide the layer.
    bed.scheduler.advance(83);
    EXPECT_TRUE(body->isLeaving());
    bed.scheduler.advance(1);
    EXPECT_FALSE(body->isLeaving());
    EXPECT_EQ(body->leavingOpacity(), 0);
    EXPECT_FALSE(body->leavingLayer()->isVisible());
    // A replace brings a page in: forward, not back.
    bed.home->replace(QUrl(QStringLiteral("search")));
    EXPECT_TRUE(body->isRunning());
    EXPECT_FALSE(body->isLeaving());
}

TEST(RouterScaffoldBindingTest, TheLeavingPageIsThePictureOfThePageThatWasOnTop) {
    ScaffoldScreenshotBed bed(ui::theme::Brightness::light, 1200, Qt::LeftToRight);
    base::navigation::FeedNavigate::open(*bed.home);
    bed.scheduler.advance(300);
    base::navigation::SearchNavigate::open(*bed.home);
    bed.scheduler.advance(300);
    // The page has to be fetched and grabbed while it is still on top, since the pop takes it
    // away.
    QWidget *search = bed.view->topPage();
    const QImage before = search->grab().toImage();
    bed.home->pop();
    AdaptiveNavigationBodyTransition *body = bed.scaffold->bodyTransition();
    ASSERT_TRUE(body->isLeaving());
    // At its start the layer shows the popped page exactly where it stood.
    const QImage shown = body->leavingLayer()->grab().toImage();
    ASSERT_EQ(shown.size(), before.size());
    int differing = 0;
    // Sampling each seventh pixel both ways compares about one in 49, which keeps the loop short.
    // pixel() returns an ARGB value whatever the image's format, so images of two formats can
    // still be compared.
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            differing += shown.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << shown.format() << " " << before.format();
    // A new page cuts the leaving one short.
    base::navigation::NotificationsNavigate::open(*bed.home);
    EXPECT_FALSE(body->isLeaving());
    EXPECT_FALSE(body->leavingLayer()->isVisible());
}

TEST(ScaffoldScreenshotTest, TheFirstRunTourOverThePagePill) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ScaffoldScreenshotBed bed(brightness, 420, Qt::LeftToRight);
        // Cleared after the scaffold was built with these preferences but before the tour is asked
        // for, as the tour must be able to start from this state.
        bed.preferences.clearHomeSc();
        base::navigation::RecommendationNavigate::open(*bed.home);
        bed.scheduler.advance(1000);
        ASSERT_TRUE(bed.scaffold->startNavigationTour());
        EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                 scaffoldScreenshotName(brightness, 420, "_tour"))
                         .isEmpty());
    }
}

} // namespace
} // namespace lirva::app::components::scaffold
