#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace lirva::utils {

// The pool of worker threads for CPU-bound work such as decoding large JSON
// bodies. Workers get copies of their input and return plain values; results
// come back to the awaiting coroutine on its own thread.
class ComputerDi {
public:
    static constexpr int kWorkerCount = 5;

    // The process-wide pool, made on first use.
    [[nodiscard]] static ComputerDi &instance();

    explicit ComputerDi(int workers = kWorkerCount);
    ~ComputerDi();
    ComputerDi(const ComputerDi &) = delete;
    ComputerDi &operator=(const ComputerDi &) = delete;

    [[nodiscard]] QThreadPool &pool() { return pool_; }

    // Runs `function(argument)` on a free worker (waiting for one when all are
    // busy). An exception thrown by the worker reaches the caller unchanged.
    template <typename Function, typename Argument>
    [[nodiscard]] auto compute(Function function, Argument argument)
        -> QCoro::Task<std::invoke_result_t<Function, Argument>> {
        using Result = std::invoke_result_t<Function, Argument>;
        // The result travels behind a pointer: awaiting a future copies what
        // it holds, and a copy of a large decoded body is work on the UI loop.
        using Outcome = std::pair<std::shared_ptr<Result>, std::exception_ptr>;
        // The future is a named local: GCC 12 mishandles temporaries that live
        // across a suspension inside a co_await expression.
        QFuture<Outcome> future = QtConcurrent::run(
            &pool_, [function = std::move(function), argument = std::move(argument)]() {
                try {
                    return Outcome{std::make_shared<Result>(function(argument)), nullptr};
                } catch (...) {
                    return Outcome{nullptr, std::current_exception()};
                }
            });
        Outcome outcome = co_await future;
        if (outcome.second) {
            std::rethrow_exception(outcome.second);
        }
        co_return std::move(*outcome.first);
    }

private:
    QThreadPool pool_;
};

} // namespace lirva::utils
