#pragma once

#include "utils/random_source.h"

#include <QtCore/QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::services::http_client_base {

// The back-off's randomness (tests fix it).
using utils::RandomSource;
using utils::SystemRandomSource;

// Runs an attempt up to a number of times. After a failed attempt the
// predicate decides whether to go on (it may wait on its own); the runner then
// waits 200 ms x 2^(attempts made), randomised by a quarter either way and at
// most 30 s, on the injected scheduler.
class RetryRunner {
public:
    // Told the failure; says whether to try again. A failure inside it ends
    // the run with that failure.
    using Predicate = std::function<QCoro::Task<bool>(std::exception_ptr)>;

    RetryRunner(utils::Scheduler &scheduler, RandomSource &random)
        : m_scheduler(&scheduler), m_random(&random) {}

    // `unit` in [0, 1) picks the factor between 0.75 and 1.25.
    [[nodiscard]] static qint64 delayMs(int attemptsMade, double unit);

    // The attempt's value, or the last failure. Anything thrown that is not a
    // std::exception is a program error and passes at once.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> run(std::function<QCoro::Task<T>()> attempt, int maxAttempts,
                                     Predicate predicate) {
        for (int made = 1;; ++made) {
            std::exception_ptr failure;
            try {
                QCoro::Task<T> running = attempt();
                T value = co_await std::move(running);
                co_return value;
            } catch (const std::exception &) {
                failure = std::current_exception();
            }
            if (made >= maxAttempts) {
                std::rethrow_exception(failure);
            }
            QCoro::Task<bool> asking = predicate(failure);
            const bool again = co_await std::move(asking);
            if (!again) {
                std::rethrow_exception(failure);
            }
            co_await waitAsync(delayMs(made, m_random->nextUnit()));
        }
    }

private:
    [[nodiscard]] QCoro::Task<void> waitAsync(qint64 ms);

    utils::Scheduler *m_scheduler;
    RandomSource *m_random;
};

} // namespace lirva::app::services::http_client_base
