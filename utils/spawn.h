#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace lirva::utils {

// Receives every error that escapes work nobody awaits. Start-up installs the
// process-wide guard here; until then errors go to the debug console.
using UncaughtErrorHandler = std::function<void(std::exception_ptr error, const QString &trace)>;

void setUncaughtErrorHandler(UncaughtErrorHandler handler);
void reportUncaughtError(std::exception_ptr error, const QString &trace = {});

// Text of an exception for logs and the error screen.
[[nodiscard]] QString describeException(std::exception_ptr error);

// Starts `task` without awaiting it; an exception it throws reaches the
// uncaught-error handler instead of vanishing with the task.
void spawn(QCoro::Task<void> task);

template <typename T>
void spawn(QCoro::Task<T> task) {
    spawn([](QCoro::Task<T> inner) -> QCoro::Task<void> {
        co_await std::move(inner);
    }(std::move(task)));
}

} // namespace lirva::utils
