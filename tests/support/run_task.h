#pragma once

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace lirva::utils {
class VirtualScheduler;
}

namespace lirva::test {

// Safety net only: a hung task fails the test instead of hanging CI. Nothing
// in a test may depend on this much time passing.
inline constexpr int kTaskSafetyLimitMs = 20'000;

class TaskDidNotFinish : public std::runtime_error {
public:
    TaskDidNotFinish() : std::runtime_error("task did not finish within the safety limit") {}
};

namespace detail {

// What a task of T leaves behind for the caller (a flag for void tasks).
template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

// Runs `task` to its end, keeping its value (if any) or its exception.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<Stored<T>> *value,
                          std::exception_ptr *error, bool *done, QEventLoop *loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            *value = co_await std::move(task);
        }
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace detail

// Runs the event loop until `task` finishes and returns its value; rethrows
// its exception.
template <typename T>
T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<detail::Stored<T>> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::capture<T>(std::move(task), &value, &error, &done, &loop);
    if (!done) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(kTaskSafetyLimitMs);
        loop.exec();
    }
    if (!done) {
        throw TaskDidNotFinish();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}

// Processes events until `condition` holds; false when the safety limit hit.
bool pumpUntil(const std::function<bool()> &condition);

// The same for code that also waits on the virtual scheduler: runs what is
// due on it after every turn of the loop, without moving its clock.
bool pumpUntil(const std::function<bool()> &condition, utils::VirtualScheduler &scheduler);

// Requests of this process on their way to a loopback server or back: sent
// and not yet finished, less those a server of the tests holds on purpose
// (which only a time-out ends). The network works in real time, the code
// under test waits on the virtual clock: while this is above zero, a drive
// loop that moved the clock could let a time-out or a retry fire before an
// answer that is only slow (a loaded machine) has arrived.
[[nodiscard]] int requestsOnTheirWay();

// Turns the loop, running what is due on `scheduler` without moving its
// clock, until no request is on its way; false when the safety limit passed
// first.
bool settleRequests(utils::VirtualScheduler &scheduler);

// Moves the virtual clock on by `ms` once no request is on its way: what
// every drive loop of the rigs calls instead of `scheduler.advance`. A
// request still on its way after the safety limit fails the test.
void advanceAfterRequests(utils::VirtualScheduler &scheduler, qint64 ms);

// Like that, but the virtual clock moves on a millisecond every turn, for
// work whose pauses (cache-write debounces, rate limits) are virtual; it
// stands still while a request is on its way.
bool pumpAdvancingUntil(const std::function<bool()> &condition, utils::VirtualScheduler &scheduler);

// Runs `task` to its end while the virtual clock moves on a millisecond a
// turn, and returns its value; rethrows its exception.
template <typename T>
T runTaskAdvancing(QCoro::Task<T> task, utils::VirtualScheduler &scheduler) {
    std::optional<detail::Stored<T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = detail::capture<T>(std::move(task), &value, &error, &done, &loop);
    if (!pumpAdvancingUntil([&done]() { return done; }, scheduler)) {
        throw TaskDidNotFinish();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}

} // namespace lirva::test
