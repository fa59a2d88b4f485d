/*
 * Answers for two transports: one has nothing to offer, the other returns the values set on it or
 * throws when told to fail.
 */
#include "app/services/push/push_transport.h"

#include <stdexcept>

namespace lirva::app::services::push {

QCoro::Task<std::optional<PushMessage>> NoopPushTransport::initialMessageAsync() {
    co_return std::nullopt;
}

QCoro::Task<bool> NoopPushTransport::requestPermissionAsync() {
    co_return false;
}

QCoro::Task<std::optional<QString>> NoopPushTransport::tokenAsync() {
    co_return std::nullopt;
}

// Called inside the coroutines, so the exception reaches the caller at its co_await, where a real
// client's failure would show up.
void SimulatedPushTransport::throwIfFailing() const {
    if (failing_) {
        throw std::runtime_error("simulated messaging client failure");
    }
}

QCoro::Task<std::optional<PushMessage>> SimulatedPushTransport::initialMessageAsync() {
    throwIfFailing();
    // Copies: QCoro moves from a non-const lvalue handed to co_return.
    co_return std::optional<PushMessage>(initial_);
}

QCoro::Task<bool> SimulatedPushTransport::requestPermissionAsync() {
    throwIfFailing();
    // Counted after the failure check, so a failing request leaves the count unchanged.
    ++permissionRequests_;
    co_return bool(permissionGranted_);
}

QCoro::Task<std::optional<QString>> SimulatedPushTransport::tokenAsync() {
    throwIfFailing();
    co_return std::optional<QString>(token_);
}

} // namespace lirva::app::services::push
