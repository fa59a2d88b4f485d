/*
 * Counts permits and queues coroutines that find none free. Dropping a permit either resumes the
 * oldest waiter or raises the count, so the count stays zero while anyone waits.
 */
#include "utils/async_semaphore.h"

namespace lirva::utils {

AsyncSemaphore::AsyncSemaphore(int permits) : m_state(std::make_shared<State>()) {
    m_state->available = std::max(permits, 0);
}

AsyncSemaphore::Permit AsyncSemaphore::makePermit(const std::shared_ptr<State> &state) {
    std::weak_ptr<State> weak = state;
    // The deleter runs even for a null pointer, once the last copy is dropped. Its weak reference
    // makes a permit that outlives the state do nothing.
    return Permit(std::shared_ptr<void>(nullptr, [weak](void *) {
        if (auto locked = weak.lock()) {
            release(locked);
        }
    }));
}

void AsyncSemaphore::release(const std::shared_ptr<State> &state) {
    if (!state->waiters.empty()) {
        // Hand the permit straight to the next waiter so a late arrival can't
        // overtake it.
        auto next = state->waiters.front();
        // Popped before resuming, because the waiter runs inside this call and may use the
        // semaphore again.
        state->waiters.pop_front();
        next.resume();
        return;
    }
    ++state->available;
}

bool AsyncSemaphore::tryAcquire(Permit &permit) {
    if (m_state->available > 0 && m_state->waiters.empty()) {
        --m_state->available;
        // A permit already held in `permit` is released by this assignment.
        permit = makePermit(m_state);
        return true;
    }
    return false;
}

QCoro::Task<AsyncSemaphore::Permit> AsyncSemaphore::acquireAsync() {
    auto state = m_state;
    if (state->available > 0 && state->waiters.empty()) {
        --state->available;
        co_return makePermit(state);
    }
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    // A named awaiter: g++ 12 destroys temporaries in a co_await operand twice.
    Awaiter awaiter{state};
    co_await awaiter;
    // No decrement here: release() left the count alone when it handed the permit over.
    co_return makePermit(state);
}

} // namespace lirva::utils
