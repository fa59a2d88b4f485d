#pragma once

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::app::core::app_root {

struct ForegroundHookDeps {
    // Whether the share-link session exists in this process.
    std::function<bool()> shareLinkRegistered;
    // Lets the push service take a pending shared-playback wake; true when
    // it did (it has then resumed the session itself).
    std::function<QCoro::Task<bool>()> consumePendingWake;
    std::function<bool()> hasActiveSession;
    std::function<void()> resumeSharedSession;
    // Registers this computer as an owner playback device, reloading the
    // device list silently.
    std::function<void()> registerOwnerDevice;
};

// What the application does when it returns to the foreground: resume the
// shared listening session, or offer this computer as a playback device
// again. What counts as a return (a wake from sleep, the network back, a
// long spell away from the window, never a mere click into it) is decided
// by `ForegroundReturns`.
//
// One resume at a time: a return to the foreground while a resume still
// waits for the push service does not start a second one beside it; it is
// remembered and runs once after the current one ends, so the last return
// is never lost and two resumes never race for the same session.
class ForegroundHook final : public QObject {
    Q_OBJECT

public:
    explicit ForegroundHook(ForegroundHookDeps deps, QObject *parent = nullptr)
        : QObject(parent), deps_(std::move(deps)) {}

    void returnedToForeground();
    [[nodiscard]] bool resuming() const { return running_; }

private:
    QCoro::Task<void> runAsync();
    QCoro::Task<void> resumeOnceAsync();

    ForegroundHookDeps deps_;
    bool running_ = false;
    bool again_ = false;
};

} // namespace lirva::app::core::app_root
