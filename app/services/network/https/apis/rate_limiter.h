#pragma once

#include <QtCore/QtGlobal>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::services::network {

// Lets at most `permits` calls start within any `periodMs`: a permit comes
// back `periodMs` after the call that took it started, however long that call
// runs and whether or not it fails. Waiting callers start strictly in arrival
// order. Time comes from the scheduler, so tests drive it by hand.
class RateLimiter {
public:
    RateLimiter(utils::Scheduler &scheduler, int permits, qint64 periodMs);
    ~RateLimiter();
    RateLimiter(const RateLimiter &) = delete;
    RateLimiter &operator=(const RateLimiter &) = delete;

    [[nodiscard]] int availablePermits() const { return m_state->availablePermits; }
    [[nodiscard]] int waiting() const { return static_cast<int>(m_state->waiters.size()); }
    [[nodiscard]] qint64 periodMs() const { return m_periodMs; }

    // Waits for a permit, then starts `action` and hands back its result or
    // failure unchanged. A call still waiting when the limiter goes fails
    // then with utils::OperationCancelled, its action never started.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> call(std::function<QCoro::Task<T>()> action) {
        co_await takePermit();
        QCoro::Task<T> started = action();
        co_return co_await std::move(started);
    }

private:
    struct State {
        int availablePermits = 0;
        std::deque<std::coroutine_handle<>> waiters;
        // The limiter went: its waiters were woken to give up.
        bool gone = false;
    };
    struct PermitAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const;
    };

    // Completes holding a permit; schedules its return after the period.
    [[nodiscard]] QCoro::Task<void> takePermit();

    utils::Scheduler *m_scheduler;
    qint64 m_periodMs;
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::services::network
