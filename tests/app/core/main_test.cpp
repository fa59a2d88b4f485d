#include "app/core/main.h"
#include "app/core/main_presenter.h"
#include "app/screens/splash/splash_page.h"
#include "toolkit/root_view_slot.h"
#include "toolkit/view_controller.h"
#include "utils/image_cache.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

TEST(Main, ShowsTheSplashAtOnceAndLimitsTheImageCache) {
    toolkit::ViewController controller;
    controller.resize(375, 812);
    controller.show();
    test::runTask(Main::runAsync(controller.appMessenger(), controller));

    auto *splash = qobject_cast<screens::splash::SplashPage *>(controller.rootView());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(utils::ImageCache::instance().maximumSize(), 100);
    EXPECT_EQ(utils::ImageCache::instance().maximumSizeBytes(), 314'572'800);
    EXPECT_FALSE(test::saveScreenshot(controller, QStringLiteral("splash")).isEmpty());
}

TEST(Main, ErrorScreenTextHasTheFixedFrame) {
    EXPECT_EQ(Main::errorScreenText("boom", "#0 main"), QStringLiteral("error boom stackTrace #0 main "));
}

TEST(Main, UncaughtErrorBeforeTheAppIsShownReplacesTheScreen) {
    toolkit::ViewController controller;
    Main::start(controller.appMessenger(), controller);
    utils::reportUncaughtError(std::make_exception_ptr(std::runtime_error("kaputt")), QStringLiteral("trace"));
    auto *label = controller.rootView()->findChild<QLabel *>(QStringLiteral("errorText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("error kaputt stackTrace trace "));
    utils::setUncaughtErrorHandler({});
}

TEST(SplashPage, CompletesOnlyAfterTheMinimumTime) {
    utils::VirtualScheduler scheduler;
    screens::splash::SplashPage::beginTransition(&scheduler);
    const auto completed = screens::splash::SplashPage::completed();
    scheduler.advance(1399);
    EXPECT_FALSE(completed.isCompleted());
    scheduler.advance(1);
    EXPECT_TRUE(completed.isCompleted());
}

} // namespace
} // namespace lirva::app::core
