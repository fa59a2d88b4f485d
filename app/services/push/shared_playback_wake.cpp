/*
 * Recognises a wake message, remembers its session id and acts once the host owns that session,
 * either by an awaited recovery or by a resume request.
 */
#include "app/services/push/shared_playback_wake.h"

#include "app/services/push/push_data.h"

namespace lirva::app::services::push {

QCoro::Task<bool> SharedPlaybackWake::dispatchAsync(toolkit::Value data, bool waitForRecovery) {
    const PushData parsed = PushData::parse(data);
    if (!parsed.isSharedPlaybackWake()) {
        co_return false;
    }
    // A wake without an id is still reported as handled, and an earlier pending one is kept.
    if (!parsed.sessionId || parsed.sessionId->isEmpty()) {
        co_return true;
    }
    pending_ = parsed.sessionId;
    if (waitForRecovery && host_ != nullptr && host_->ownedSessionId() == pending_) {
        // Cleared before the await, so consumePending() cannot act on the same wake meanwhile.
        pending_.reset();
        try {
            co_await host_->recoverSharedSessionAsync(true);
        } catch (const std::exception &error) {
            logger_.e(QStringLiteral("shared session recovery failed"), error,
                      QStringLiteral("SharedPlaybackWake"));
        }
        co_return true;
    }
    // If the session is not owned yet, the id stays pending for a later call.
    consumePending();
    co_return true;
}

bool SharedPlaybackWake::consumePending() {
    if (!pending_ || host_ == nullptr) {
        return false;
    }
    const std::optional<QString> owned = host_->ownedSessionId();
    if (!owned || *owned != *pending_) {
        return false;
    }
    pending_.reset();
    host_->resumeSharedSession();
    return true;
}

} // namespace lirva::app::services::push
