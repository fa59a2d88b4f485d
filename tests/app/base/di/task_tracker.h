#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace lirva::app::base::di::testing {

// Starts a task that the test drives by advancing a virtual scheduler, and
// records when and how it ended.
struct TaskOutcome {
    bool done = false;
    std::exception_ptr error;
};

inline QCoro::Task<void> trackInto(QCoro::Task<void> task, std::shared_ptr<TaskOutcome> outcome) {
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline std::shared_ptr<TaskOutcome> track(QCoro::Task<void> task) {
    auto outcome = std::make_shared<TaskOutcome>();
    [[maybe_unused]] auto running = trackInto(std::move(task), outcome);
    return outcome;
}

} // namespace lirva::app::base::di::testing
