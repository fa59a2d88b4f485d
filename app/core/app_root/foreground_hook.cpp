/*
 * Runs a resume as a detached coroutine and folds the returns that arrive meanwhile into one more
 * pass of its loop. Both coroutines can outlive the hook while they wait, so each keeps a QPointer
 * to it and checks that before it touches a member again.
 */
#include "app/core/app_root/foreground_hook.h"

#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::core::app_root {

void ForegroundHook::returnedToForeground() {
    if (running_) {
        again_ = true;
        return;
    }
    utils::spawn(runAsync());
}

QCoro::Task<void> ForegroundHook::runAsync() {
    QPointer<ForegroundHook> self(this);
    running_ = true;
    do {
        // Cleared before the wait, so a return during it sets the flag anew: three such returns
        // still give one extra pass.
        again_ = false;
        try {
            co_await resumeOnceAsync();
        } catch (...) {
            // One failed resume must not block every later return.
            utils::reportUncaughtError(std::current_exception());
        }
        if (!self) {
            co_return;
        }
    } while (again_);
    running_ = false;
}

QCoro::Task<void> ForegroundHook::resumeOnceAsync() {
    QPointer<ForegroundHook> self(this);
    if (!deps_.shareLinkRegistered || !deps_.shareLinkRegistered()) {
        co_return;
    }
    if (deps_.consumePendingWake) {
        const bool consumed = co_await deps_.consumePendingWake();
        if (!self || consumed) {
            co_return;
        }
    }
    if (deps_.hasActiveSession && deps_.hasActiveSession()) {
        if (deps_.resumeSharedSession) {
            deps_.resumeSharedSession();
        }
        co_return;
    }
    if (deps_.registerOwnerDevice) {
        deps_.registerOwnerDevice();
    }
}

} // namespace lirva::app::core::app_root
