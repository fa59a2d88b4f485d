#include "app/ui/animation_clock.h"
#include "app/ui/motion.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

TEST(SharedAnimationClock, MotionsAndShimmersOfOneSchedulerDrawFromOneClock) {
    utils::VirtualScheduler scheduler;
    AnimationClock shimmerClock(scheduler);
    AnimationClock::setShared(&shimmerClock);
    QObject context;
    {
        Motion a(scheduler, &context, [] {});
        Motion b(scheduler, &context, [] {});
        shimmerClock.acquire(); // a skeleton on screen
        a.animateTo(1, 140, QEasingCurve::OutQuad);
        b.animateTo(1, 190, QEasingCurve::InOutQuad);
        EXPECT_EQ(shimmerClock.listeners(), 3);
        // One frame timer serves all three.
        EXPECT_EQ(scheduler.pendingCount(), 1u);
        scheduler.advance(140);
        EXPECT_EQ(shimmerClock.listeners(), 2);
        scheduler.advance(50);
        EXPECT_EQ(shimmerClock.listeners(), 1);
        shimmerClock.release();
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    AnimationClock::setShared(nullptr);
}

TEST(SharedAnimationClock, OneClockPerSchedulerWhileHeld) {
    utils::VirtualScheduler first;
    utils::VirtualScheduler second;
    const auto a = AnimationClock::forScheduler(first);
    const auto b = AnimationClock::forScheduler(first);
    const auto c = AnimationClock::forScheduler(second);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(&a->scheduler(), &first);
}

TEST(SharedAnimationClock, ATransitionStartedMidFrameStillEndsOnItsLastMillisecond) {
    utils::VirtualScheduler scheduler;
    QObject context;
    int steps = 0;
    Motion running(scheduler, &context, [] {});
    Motion late(scheduler, &context, [&steps] { ++steps; });
    running.animateTo(1, 1000, QEasingCurve::Linear);
    scheduler.advance(21); // 5 ms past a frame of the running clock
    late.animateTo(1, 100, QEasingCurve::Linear);
    scheduler.advance(99);
    EXPECT_LT(late.value(), 1);
    EXPECT_TRUE(late.isRunning());
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(late.value(), 1);
    EXPECT_FALSE(late.isRunning());
    EXPECT_TRUE(running.isRunning());
    EXPECT_GT(steps, 5);
}

TEST(SharedAnimationClock, ADestroyedMotionLetsTheClockStop) {
    utils::VirtualScheduler scheduler;
    QObject context;
    std::shared_ptr<AnimationClock> clock = AnimationClock::forScheduler(scheduler);
    {
        Motion motion(scheduler, &context, [] {});
        motion.animateTo(1, 500, QEasingCurve::Linear);
        EXPECT_EQ(clock->listeners(), 1);
    }
    EXPECT_EQ(clock->listeners(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace
} // namespace lirva::app::ui
