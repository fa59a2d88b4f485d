#include "app/services/network/https/apis/rate_limiter.h"

#include "utils/cancellation_token.h"
#include "utils/scheduler.h"

namespace lirva::app::services::network {

RateLimiter::RateLimiter(utils::Scheduler &scheduler, int permits, qint64 periodMs)
    : m_scheduler(&scheduler), m_periodMs(periodMs), m_state(std::make_shared<State>()) {
    m_state->availablePermits = permits;
}

// Timers still running hold the state, not the limiter: a permit that comes
// back after the limiter is gone only returns to a state nobody reads. The
// calls still waiting for one give up now: they would wait for ever on a
// clock that may not run again (the end of the program, of a test), with
// all they hold.
RateLimiter::~RateLimiter() {
    m_state->gone = true;
    const std::shared_ptr<State> state = m_state;
    while (!state->waiters.empty()) {
        const std::coroutine_handle<> next = state->waiters.front();
        state->waiters.pop_front();
        next.resume();
    }
}

bool RateLimiter::PermitAwaiter::await_ready() const noexcept {
    // Nobody waits and a permit is free: take it without suspending.
    return state->waiters.empty() && state->availablePermits > 0;
}

void RateLimiter::PermitAwaiter::await_suspend(std::coroutine_handle<> handle) {
    state->waiters.push_back(handle);
}

void RateLimiter::PermitAwaiter::await_resume() const {
    if (state->gone) {
        throw utils::OperationCancelled();
    }
}

QCoro::Task<void> RateLimiter::takePermit() {
    std::shared_ptr<State> state = m_state;
    PermitAwaiter awaiter{state};
    co_await awaiter;
    // A woken waiter was handed the permit that came back; it takes it
    // without looking again, so no later caller can slip in between.
    --state->availablePermits;
    m_scheduler->schedule(m_periodMs, nullptr, [state]() {
        ++state->availablePermits;
        if (!state->waiters.empty()) {
            const std::coroutine_handle<> first = state->waiters.front();
            state->waiters.pop_front();
            first.resume();
        }
    });
}

} // namespace lirva::app::services::network
