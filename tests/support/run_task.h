#pragma once

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace lirva::test {

// Safety net only: a hung task fails the test instead of hanging CI. Nothing
// in a test may depend on this much time passing.
inline constexpr int kTaskSafetyLimitMs = 20'000;

class TaskDidNotFinish : public std::runtime_error {
public:
    TaskDidNotFinish() : std::runtime_error("task did not finish within the safety limit") {}
};

namespace detail {

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error,
                          bool *done, QEventLoop *loop) {
    try {
        *value = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr *error, bool *done,
                                     QEventLoop *loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(bool &done, QEventLoop &loop) {
    if (done) {
        return;
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kTaskSafetyLimitMs);
    loop.exec();
}

} // namespace detail

// Runs the event loop until `task` finishes and returns its value; rethrows
// its exception.
template<typename T>
T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::capture<T>(std::move(task), &value, &error, &done, &loop);
    detail::spin(done, loop);
    if (!done) {
        throw TaskDidNotFinish();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

inline void runTask(QCoro::Task<void> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::captureVoid(std::move(task), &error, &done, &loop);
    detail::spin(done, loop);
    if (!done) {
        throw TaskDidNotFinish();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

// Processes events until `condition` holds; false when the safety limit hit.
bool pumpUntil(const std::function<bool()> &condition);

} // namespace lirva::test
