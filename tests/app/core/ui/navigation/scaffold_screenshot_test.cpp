/*
 * Builds the navigation frame around a real router, saves pictures of it in both themes, several
 * widths and both reading directions, and checks how frame and router follow each other. A test
 * makes a fresh bed, opens a page through home and reads the outcome from scaffold. Time comes
 * from the bed's virtual scheduler, so a page transition stands still until the test advances the
 * clock. The picture tests therefore advance first and save afterwards, or they would catch a page
 * halfway through its slide.
 */
#include "app/core/navigation/navigates.h"
#include "app/core/navigation/navlv_router_delegate.h"
#include "app/core/navigation/page_registry.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/backdrop_blur.h"
#include "app/core/ui/navigation/adaptive_scaffold.h"
#include "app/core/ui/navigation/remembered_navigation_list.h"
#include "app/core/ui/navigation/router_scaffold_binding.h"
#include "router/router_view.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace lirva::app::core::ui::navigation {
namespace {

// The app's frame as the app shows it: the real router (no screens yet, so
// its pages are the not-found page) in the scaffold.
struct ScaffoldScreenshotBed {
    // The scroll offsets are static and outlive a bed, so they are reset before the scaffold is
    // built; otherwise one picture could inherit the scroll position of the one before. Direction,
    // palette and font are set on the window, from which the child widgets inherit them.
    ScaffoldScreenshotBed(theme::Brightness brightness, int width, Qt::LayoutDirection direction)
        : theme(brightness)
        , home(core::navigation::NavlvRouterDelegate::home(
              std::make_shared<core::navigation::PageRegistry>())) {
        // Each picture starts at the top of its lists.
        NavigationScrollMemory::sideOffset() = 0;
        NavigationScrollMemory::drawerOffset() = 0;
        window.setLayoutDirection(direction);
        window.setPalette(theme.theme().palette());
        window.setFont(theme.theme().font(theme.theme().text.bodyMedium));
        MenuEnvironment menu;
        // The callbacks capture this and use home when they are called, so the bed has to stay
        // where it was built.
        menu.push = [this](const QUrl &uri) { home->push(uri); };
        AppBarEnvironment bar;
        bar.openSettings = [this] { core::navigation::SettingsNavigate::open(*home); };
        bar.openNotifications = [this] { core::navigation::NotificationsNavigate::open(*home); };
        scaffold = new AdaptiveScaffold(UiContext{theme, scheduler}, preferences, menu, bar,
                                        new router::RouterView(*home), AdaptiveScaffold::Options{},
                                        &window);
        // This ties the two together: the tests navigate through home and then expect scaffold to
        // report the matching destination.
        new RouterScaffoldBinding(*scaffold, *home);
        window.resize(width, 720);
        // The window has no layout to size its child, so the scaffold gets the window's size by
        // hand.
        scaffold->setGeometry(0, 0, width, 720);
        window.show();
    }

    theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences preferences;
    std::shared_ptr<core::navigation::NavlvRouterDelegate> home;
    // Members are destroyed in reverse order, so the window, and the scaffold it owns as a child,
    // goes before the router, preferences, scheduler and theme that the scaffold was given.
    QWidget window;
    AdaptiveScaffold *scaffold = nullptr;
};

// Dark, 1024 and "_rtl" give "scaffold_dark_1024_rtl"; an empty suffix adds nothing. Theme, width
// and suffix together keep the names of the pictures apart.
QString scaffoldScreenshotName(theme::Brightness brightness, int width, const char *suffix) {
    return QStringLiteral("scaffold_%1_%2%3")
        .arg(brightness == theme::Brightness::dark ? QStringLiteral("dark")
                                                   : QStringLiteral("light"))
        .arg(width)
        .arg(QString::fromLatin1(suffix));
}

TEST(ScaffoldScreenshotTest, TheFrameAtTheFourWidthsInBothThemesWithTheRouterInside) {
    for (const auto brightness : {theme::Brightness::light, theme::Brightness::dark}) {
        // The widths come in pairs one pixel apart, so a layout that changes at 600 or at 1024 is
        // pictured on both sides of the change.
        for (const int width : {599, 600, 1023, 1024}) {
            ScaffoldScreenshotBed bed(brightness, width, Qt::LeftToRight);
            // A destination of the menu whose screen is not built yet: the
            // not-found page inside, the entry marked in the navigation.
            core::navigation::RecentNavigate::open(*bed.home, 0);
            bed.scheduler.advance(1000);
            QApplication::processEvents();
            EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/recent"));
            EXPECT_NE(bed.scaffold->findChild<QWidget *>(QStringLiteral("unknownPage")), nullptr);
            // The check is that a picture was saved, not what its pixels look like.
            EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                     scaffoldScreenshotName(brightness, width, ""))
                             .isEmpty());
        }
    }
}

TEST(ScaffoldScreenshotTest, RightToLeftAndTheOpenDrawer) {
    for (const auto brightness : {theme::Brightness::light, theme::Brightness::dark}) {
        for (const int width : {600, 1024}) {
            ScaffoldScreenshotBed bed(brightness, width, Qt::RightToLeft);
            core::navigation::SearchNavigate::open(*bed.home);
            bed.scheduler.advance(1000);
            EXPECT_FALSE(lirva::test::saveScreenshot(
                             bed.window, scaffoldScreenshotName(brightness, width, "_rtl"))
                             .isEmpty());
        }
        // The drawer is pictured in a bed of its own, narrower than the others and left to right.
        ScaffoldScreenshotBed bed(brightness, 420, Qt::LeftToRight);
        core::navigation::FeedNavigate::open(*bed.home);
        bed.scheduler.advance(1000);
        bed.scaffold->openDrawer();
        // The second advance gives the drawer time to finish opening; the first one only covered
        // the page transition.
        bed.scheduler.advance(1000);
        ASSERT_NE(bed.scaffold->drawer(), nullptr);
        EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                 scaffoldScreenshotName(brightness, 420, "_drawer"))
                         .isEmpty());
        // The blur was made once for the open drawer, not per frame.
        EXPECT_EQ(bed.scaffold->drawer()->backdrop()->grabCount(), 1);
    }
}

TEST(RouterScaffoldBindingTest, APushedPageSlidesInAndAPopRevealsThePageBelowAtOnce) {
    ScaffoldScreenshotBed bed(theme::Brightness::light, 1200, Qt::LeftToRight);
    core::navigation::FeedNavigate::open(*bed.home);
    // The clock has not moved since the page was opened, so the transition must already be
    // running.
    EXPECT_TRUE(bed.scaffold->bodyTransition()->isRunning());
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/feed"));
    bed.scheduler.advance(300);
    EXPECT_FALSE(bed.scaffold->bodyTransition()->isRunning());
    core::navigation::RatingNavigate::open(*bed.home, -1);
    EXPECT_TRUE(bed.scaffold->bodyTransition()->isRunning());
    // The disliked songs title the bar; the navigation marks the liked ones.
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("disliked"));
    // The bar's destination and the marked entry can differ: a rating of -1 gives "disliked" above
    // and "love" in the list. The cast needs an index that is not negative, so some entry must be
    // selected.
    EXPECT_EQ(bed.scaffold->items()[static_cast<std::size_t>(bed.scaffold->selectedIndex())].route,
              QStringLiteral("love"));
    bed.scheduler.advance(300);
    bed.home->pop();
    // The clock is not advanced after the pop, so a reverse slide would still be running here.
    EXPECT_FALSE(bed.scaffold->bodyTransition()->isRunning());
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/feed"));
}

TEST(ScaffoldScreenshotTest, TheFirstRunTourOverThePagePill) {
    for (const auto brightness : {theme::Brightness::light, theme::Brightness::dark}) {
        ScaffoldScreenshotBed bed(brightness, 420, Qt::LeftToRight);
        bed.preferences.clearHomeSc();
        core::navigation::RecommendationNavigate::open(*bed.home);
        bed.scheduler.advance(1000);
        // An assertion, because without a started tour the picture would show the plain frame and
        // still be saved.
        ASSERT_TRUE(bed.scaffold->startNavigationTour());
        EXPECT_FALSE(lirva::test::saveScreenshot(bed.window,
                                                 scaffoldScreenshotName(brightness, 420, "_tour"))
                         .isEmpty());
    }
}

} // namespace
} // namespace lirva::app::core::ui::navigation
