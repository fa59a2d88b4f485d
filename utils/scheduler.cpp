#include "utils/scheduler.h"

#include "utils/shared_completion.h"

namespace lirva::utils {

QCoro::Task<void> Scheduler::sleepAsync(qint64 ms) {
    SharedCompletion<bool> done;
    // The completion outlives the context-less timer through its shared state.
    schedule(ms, nullptr, [done]() mutable { done.complete(true); });
    co_await done.waitAsync();
}

void Timer::startSingleShot(qint64 delayMs, QObject *context, std::function<void()> fn) {
    stop();
    m_interval = delayMs;
    m_periodic = false;
    m_context = context;
    m_fn = std::move(fn);
    arm();
}

void Timer::startPeriodic(qint64 intervalMs, QObject *context, std::function<void()> fn) {
    stop();
    m_interval = std::max<qint64>(intervalMs, 1);
    m_periodic = true;
    m_context = context;
    m_fn = std::move(fn);
    arm();
}

void Timer::stop() {
    if (m_id != 0) {
        m_scheduler->cancel(m_id);
        m_id = 0;
    }
}

void Timer::arm() {
    m_id = m_scheduler->schedule(m_interval, m_context.data(), [this]() {
        m_id = 0;
        if (m_periodic) {
            arm();
        }
        // Copy first: the callback may restart or stop this timer.
        const auto fn = m_fn;
        fn();
    });
}

} // namespace lirva::utils
