#pragma once

#include "utils/clock.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::utils {

// Timers and sleeps. Every callback runs on the thread that owns the
// scheduler (the UI thread), and is dropped when its context object is gone.
class Scheduler : public Clock {
public:
    using TimerId = quint64;

    // Runs `fn` once after `delayMs` (0 = on the next turn of the loop).
    virtual TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    // Cancelling an unknown or already fired timer does nothing.
    virtual void cancel(TimerId id) = 0;

    // Completes after `ms`. The sleep keeps running if the awaiting coroutine's
    // owner goes away, so callers check their QPointer after awaiting.
    [[nodiscard]] QCoro::Task<void> sleepAsync(qint64 ms);
};

// A restartable single-shot or periodic timer on a Scheduler; stops on
// destruction, so a member timer can never fire into a destroyed owner.
class Timer {
public:
    explicit Timer(Scheduler &scheduler) : m_scheduler(&scheduler) {}
    ~Timer() { stop(); }
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void startSingleShot(qint64 delayMs, QObject *context, std::function<void()> fn);
    void startPeriodic(qint64 intervalMs, QObject *context, std::function<void()> fn);
    void stop();
    [[nodiscard]] bool isActive() const { return m_id != 0; }

private:
    void arm();

    Scheduler *m_scheduler;
    Scheduler::TimerId m_id = 0;
    qint64 m_interval = 0;
    bool m_periodic = false;
    QPointer<QObject> m_context;
    std::function<void()> m_fn;
};

} // namespace lirva::utils
