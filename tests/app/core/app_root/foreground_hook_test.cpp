/*
 * Checks what happens when the user comes back to the app: a pending wake is consumed first, and
 * then the shared session is resumed or this device is registered. A harness supplies the hook's
 * dependencies, writes each call into one list and makes the wake check last 500 ms of virtual
 * time, so that returns can be sent in the middle of it. The last test joins the hook to a source
 * of foreground returns and shows that window activation alone does not start it.
 */
#include "app/core/app_root/foreground_hook.h"

#include "app/core/app_root/app_di.h"
#include "tests/app/base/foreground/fake_foreground_returns.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace lirva::app::core::app_root {
namespace {

// The push service takes 500 ms of the virtual clock to say whether it had
// a pending wake.
struct ForegroundHarness {
    utils::VirtualScheduler scheduler;
    bool registered = true;
    bool wake = false;
    bool activeSession = false;
    QStringList calls;
    // Raised before the wait and lowered after it, so mostInFlight would reach 2 if two wake
    // checks ever overlapped.
    int inFlight = 0;
    int mostInFlight = 0;

    // The functions refer to this harness, so it has to outlive the hook; the tests declare it
    // first for that reason. They read the flags when called, not when made.
    ForegroundHookDeps deps() {
        ForegroundHookDeps deps;
        deps.shareLinkRegistered = [this]() { return registered; };
        deps.consumePendingWake = [this]() -> QCoro::Task<bool> {
            calls << QStringLiteral("consume");
            ++inFlight;
            mostInFlight = std::max(mostInFlight, inFlight);
            co_await scheduler.sleepAsync(500);
            --inFlight;
            co_return wake;
        };
        deps.hasActiveSession = [this]() { return activeSession; };
        deps.resumeSharedSession = [this]() { calls << QStringLiteral("resume"); };
        deps.registerOwnerDevice = [this]() { calls << QStringLiteral("register"); };
        return deps;
    }
};

struct ForegroundCase {
    const char *name;
    bool registered;
    bool wake;
    bool activeSession;
    QStringList calls;
};

class ForegroundHookTable : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(ForegroundHookTable, ResumesTheSessionOrOffersTheDevice) {
    const ForegroundCase &c = GetParam();
    ForegroundHarness harness;
    harness.registered = c.registered;
    harness.wake = c.wake;
    harness.activeSession = c.activeSession;
    ForegroundHook hook(harness.deps());
    hook.returnedToForeground();
    // Exactly the length of the wake check, so the steps that follow it have run when the calls
    // are compared.
    harness.scheduler.advance(500);
    EXPECT_EQ(harness.calls, c.calls);
    EXPECT_FALSE(hook.resuming());
}

// The first row has an active session and still expects no call, so an unregistered share link
// stops everything. In the second row the consumed wake ends the run, and the active session is
// not resumed again.
INSTANTIATE_TEST_SUITE_P(
    States, ForegroundHookTable,
    ::testing::Values(ForegroundCase{"NoShareLink", false, false, true, {}},
                      ForegroundCase{"WakeConsumed", true, true, true, {"consume"}},
                      ForegroundCase{"ActiveSession", true, false, true, {"consume", "resume"}},
                      ForegroundCase{"NoSession", true, false, false, {"consume", "register"}}),
    [](const ::testing::TestParamInfo<ForegroundCase> &info) {
        return std::string(info.param.name);
    });

TEST(ForegroundHookTest, ReturnsDuringAResumeRunOnceAfterItNeverBesideIt) {
    ForegroundHarness harness;
    harness.activeSession = true;
    ForegroundHook hook(harness.deps());
    hook.returnedToForeground();
    harness.scheduler.advance(100);
    // Three quick returns while the first resume waits for the push service.
    hook.returnedToForeground();
    hook.returnedToForeground();
    hook.returnedToForeground();
    EXPECT_TRUE(hook.resuming());
    // 100 + 400 ms completes the first check: it resumes, and the three returns held back become a
    // single new check at once. That one ends 500 ms later.
    harness.scheduler.advance(400);
    EXPECT_EQ(harness.calls, (QStringList{"consume", "resume", "consume"}));
    harness.scheduler.advance(500);
    EXPECT_EQ(harness.calls, (QStringList{"consume", "resume", "consume", "resume"}));
    EXPECT_EQ(harness.mostInFlight, 1);
    EXPECT_FALSE(hook.resuming());
    // Later returns start afresh.
    hook.returnedToForeground();
    harness.scheduler.advance(500);
    // Four calls from before plus one more consume and resume.
    EXPECT_EQ(harness.calls.size(), 6);
}

TEST(ForegroundHookTest, OnlyAToldReturnRunsTheHookNeverAClickIntoTheWindow) {
    ForegroundHarness harness;
    harness.activeSession = true;
    ForegroundHook hook(harness.deps());
    base::foreground::test::FakeForegroundReturns returns;
    AppDi::followForegroundReturns(returns, hook);
    // Following twice still runs the hook once a return.
    AppDi::followForegroundReturns(returns, hook);
    // The window is activated: nothing.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Goes from inactive to active as a click into the window would, through Qt's own signal.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    harness.scheduler.advance(500);
    EXPECT_TRUE(harness.calls.isEmpty());
    // The system woke from sleep: the session resumes.
    returns.signalReturn(base::foreground::ForegroundReturnReason::resumedFromSleep);
    harness.scheduler.advance(500);
    // A doubled connection would show here: the second signal would be held back during the first
    // run and add another "consume" to the list.
    EXPECT_EQ(harness.calls, (QStringList{"consume", "resume"}));
}

} // namespace
} // namespace lirva::app::core::app_root
