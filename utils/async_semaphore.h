#pragma once

#include <coroutine>
#include <deque>
#include <memory>

#include <qcoro/qcorotask.h>

namespace lirva::utils {

// A counting semaphore for coroutines on one thread. Waiters are served in
// arrival order; a permit releases itself when it goes out of scope.
class AsyncSemaphore {
public:
    class Permit {
    public:
        Permit() = default;
        explicit Permit(std::shared_ptr<void> release) : m_release(std::move(release)) {}
        void release() { m_release.reset(); }
        [[nodiscard]] bool isHeld() const { return m_release != nullptr; }

    private:
        std::shared_ptr<void> m_release;
    };

    explicit AsyncSemaphore(int permits);
    AsyncSemaphore(const AsyncSemaphore &) = delete;
    AsyncSemaphore &operator=(const AsyncSemaphore &) = delete;

    [[nodiscard]] QCoro::Task<Permit> acquireAsync();
    [[nodiscard]] bool tryAcquire(Permit &permit);
    [[nodiscard]] int available() const { return m_state->available; }
    [[nodiscard]] int waiting() const { return static_cast<int>(m_state->waiters.size()); }

private:
    struct State {
        int available = 0;
        std::deque<std::coroutine_handle<>> waiters;
    };
    static Permit makePermit(const std::shared_ptr<State> &state);
    static void release(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};

} // namespace lirva::utils
