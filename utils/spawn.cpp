/*
 * Detaches coroutines and routes whatever they throw to one process-wide handler. A spawned task
 * is wrapped in a coroutine that catches its exception and reports it; the report goes to the
 * installed handler, or to the Qt log as plain text while none is set. The handler is shared
 * state, read and replaced under a mutex.
 */
#include "utils/spawn.h"

#include <QtCore/QDebug>

#include <mutex>

namespace lirva::utils {

namespace {

std::mutex handlerMutex;
UncaughtErrorHandler &handlerSlot() {
    static UncaughtErrorHandler handler;
    return handler;
}

QCoro::Task<void> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

} // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler) {
    const std::lock_guard lock(handlerMutex);
    handlerSlot() = std::move(handler);
}

void reportUncaughtError(std::exception_ptr error, const QString &trace) {
    UncaughtErrorHandler handler;
    {
        // The handler is copied under the lock and called after it is released, so a handler that
        // itself installs another or reports an error does not deadlock on this non-recursive
        // mutex.
        const std::lock_guard lock(handlerMutex);
        handler = handlerSlot();
    }
    if (handler) {
        handler(error, trace);
        return;
    }
    qCritical().noquote() << "uncaught error:" << describeException(error);
}

QString describeException(std::exception_ptr error) {
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void spawn(QCoro::Task<void> task) {
    // Dropping the wrapper detaches it; QCoro frees the frame when it ends.
    [[maybe_unused]] auto detached = guarded(std::move(task));
}

} // namespace lirva::utils
