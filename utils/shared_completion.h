#pragma once

#include "utils/scheduler.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace lirva::utils {

// Thrown when a bounded wait ran out of time.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const std::string &what = "timed out") : std::runtime_error(what) {}
};

// A one-shot result that any number of coroutines can await, each with its
// own optional time limit. Copies share the same state. Waiters resume in the
// order they started waiting, on the thread that completes the value.
template <typename T>
class SharedCompletion {
public:
    SharedCompletion() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] bool isCompleted() const { return m_state->result.index() != 0; }

    // Returns false when the completion had already been completed.
    bool complete(T value) { return finish(Result(std::in_place_index<1>, std::move(value))); }
    bool fail(std::exception_ptr error) {
        return finish(Result(std::in_place_index<2>, std::move(error)));
    }

    // Waits for the value; with a scheduler and a limit, throws TimeoutError
    // when the limit passes first.
    [[nodiscard]] QCoro::Task<T> waitAsync(Scheduler *scheduler = nullptr,
                                           qint64 timeoutMs = -1) const {
        auto state = m_state;
        if (state->result.index() == 0) {
            auto waiter = std::make_shared<Waiter>();
            Scheduler::TimerId timer = 0;
            if (scheduler != nullptr && timeoutMs >= 0) {
                timer = scheduler->schedule(timeoutMs, nullptr, [waiter]() {
                    if (!waiter->done) {
                        waiter->done = true;
                        waiter->timedOut = true;
                        waiter->handle.resume();
                    }
                });
            }
            // A named awaiter: g++ 12 destroys temporaries in a co_await
            // operand twice.
            Awaiter awaiter{state, waiter};
            co_await awaiter;
            if (waiter->timedOut) {
                throw TimeoutError();
            }
            if (timer != 0) {
                scheduler->cancel(timer);
            }
        }
        if (state->result.index() == 2) {
            std::rethrow_exception(std::get<2>(state->result));
        }
        // A copy first: QCoro's return_value moves from an lvalue it is
        // given, which would leave every later waiter an empty value.
        T value = std::get<1>(state->result);
        co_return value;
    }

private:
    using Result = std::variant<std::monostate, T, std::exception_ptr>;
    struct Waiter {
        std::coroutine_handle<> handle;
        bool done = false;
        bool timedOut = false;
    };
    struct State {
        Result result;
        std::vector<std::shared_ptr<Waiter>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return state->result.index() != 0 || waiter->done; }
        void await_suspend(std::coroutine_handle<> h) {
            waiter->handle = h;
            state->waiters.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };

    bool finish(Result result) {
        auto state = m_state;
        if (state->result.index() != 0) {
            return false;
        }
        state->result = std::move(result);
        auto waiters = std::move(state->waiters);
        state->waiters.clear();
        for (const auto &waiter : waiters) {
            if (!waiter->done) {
                waiter->done = true;
                waiter->handle.resume();
            }
        }
        return true;
    }

    std::shared_ptr<State> m_state;
};

} // namespace lirva::utils
