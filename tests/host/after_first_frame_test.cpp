// Work put off until after the window's first frame runs once, after that
// frame has been painted, and not at all for a window that went first.
#include "host/after_first_frame.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::host {
namespace {

class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Turns of the loop until `done` holds, at most `turns` of them.
template <typename Done>
void turnLoopUntil(Done done, int turns = 200) {
    for (int i = 0; i < turns && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

TEST(AfterFirstFrame, RunsOnceAfterTheFirstFrameIsPainted) {
    CountingWindow window;
    window.resize(200, 100);
    window.show();
    int calls = 0;
    int paintsAtCall = -1;
    runAfterFirstFrame(
        window,
        [&]() {
            ++calls;
            paintsAtCall = window.paints;
        },
        60'000);
    EXPECT_EQ(calls, 0);
    turnLoopUntil([&]() { return calls > 0; });
    ASSERT_EQ(calls, 1);
    EXPECT_GE(paintsAtCall, 1);
    // Later frames run nothing again.
    window.hide();
    window.show();
    window.update();
    turnLoopUntil([&]() { return false; }, 20);
    EXPECT_EQ(calls, 1);
}

TEST(AfterFirstFrame, AWindowWithNoFrameRunsItAtTheBound) {
    CountingWindow window;
    window.resize(200, 100);
    window.show();
    window.hide();
    int calls = 0;
    runAfterFirstFrame(
        window, [&]() { ++calls; }, 0);
    turnLoopUntil([&]() { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(window.paints, 0);
}

TEST(AfterFirstFrame, NothingRunsForAWindowThatWentFirst) {
    int calls = 0;
    {
        auto window = std::make_unique<CountingWindow>();
        window->show();
        runAfterFirstFrame(
            *window, [&]() { ++calls; }, 0);
    }
    turnLoopUntil([&]() { return false; }, 20);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace lirva::host
