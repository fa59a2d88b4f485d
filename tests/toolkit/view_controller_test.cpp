#include "toolkit/binary_messenger.h"
#include "toolkit/view_controller.h"

#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::toolkit {
namespace {

QCoro::Task<void> waitThenShow(ViewController *target, QPointer<QWidget> &late, bool &resumed) {
    auto screen = std::make_unique<QWidget>();
    late = screen.get();
    (void)co_await target->appMessenger().sendAsync(QStringLiteral("start"), "x");
    resumed = true;
    target->setRootView(std::move(screen));
}

// The program quits while the start still waits on the host: the app's
// messenger answers the wait as it goes, and the start, resumed, shows its
// error screen into the controller whose children are being deleted.
TEST(ViewControllerTest, AScreenShownWhileTheControllerGoesIsDropped) {
    auto controller = std::make_unique<ViewController>();
    auto first = std::make_unique<QWidget>();
    const QPointer<QWidget> shown = first.get();
    controller->setRootView(std::move(first));
    QPointer<QWidget> late;
    bool resumed = false;
    ViewController *target = controller.get();
    // Not handed on to the host yet when the controller goes.
    utils::spawn(waitThenShow(target, late, resumed));
    ASSERT_FALSE(resumed);

    controller.reset();

    EXPECT_TRUE(resumed);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(late.isNull());
}

} // namespace
} // namespace lirva::toolkit
