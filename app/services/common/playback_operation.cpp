/*
 * Cancelling sets the flag before it completes the signal, so a waiter woken by the signal already
 * finds checkActive throwing.
 */
#include "app/services/common/playback_operation.h"

namespace lirva::app::services::common {

void PlaybackOperation::checkActive() const {
    if (!isActive()) {
        throw PlaybackOperationCancelled();
    }
}

void PlaybackOperation::cancel() {
    cancelled_ = true;
    if (!cancelSignal_.isCompleted()) {
        cancelSignal_.complete(true);
    }
}

} // namespace lirva::app::services::common
