#pragma once

#include <QtCore/QFuture>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <type_traits>

namespace lirva::utils {

// Awaits `future` and moves its result out. `co_await future` copies the
// result out of the future's store and the store's copy dies with the last
// future on the awaiting thread: a large result (a parsed album) is then
// copied and freed on the UI thread. A failed future rethrows its exception.
template <typename T>
QCoro::Task<T> takeFutureResult(QFuture<T> future) {
    if constexpr (std::is_void_v<T>) {
        co_await future;
    } else {
        // Waits without reading the result; throws what the future holds.
        const QFuture<void> done(future);
        co_await done;
        co_return future.takeResult();
    }
}

} // namespace lirva::utils
