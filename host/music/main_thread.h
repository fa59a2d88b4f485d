#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <coroutine>

namespace lirva::host::music {

// Awaiting it continues the coroutine on the main thread: at once when it is
// already there, else on the main loop's next turn. The player and the
// bookkeeping are only ever touched after such a hop. Await a named local
// (g++ 12 destroys temporaries in a co_await operand twice).
struct MainThreadHop {
    [[nodiscard]] bool await_ready() const noexcept {
        auto *app = QCoreApplication::instance();
        return app == nullptr || QThread::currentThread() == app->thread();
    }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle]() { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

[[nodiscard]] inline bool isMainThread() {
    auto *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace lirva::host::music
