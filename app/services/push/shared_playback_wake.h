#pragma once

#include "toolkit/value.h"
#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::push {

// The share-link session as a wake message needs it; implemented by the
// share-link feature (`share_link::ShareLinkWakeHost`), installed by the
// composition root.
class SharedSessionHost {
public:
    virtual ~SharedSessionHost() = default;
    // The current session's id when this device is its owner, else nothing.
    [[nodiscard]] virtual std::optional<QString> ownedSessionId() const = 0;
    // Recovers the session after the application comes back.
    virtual QCoro::Task<void> recoverSharedSessionAsync(bool afterAppResume) = 0;
    // Asks the session to resume hosting (an event to the session's bloc).
    virtual void resumeSharedSession() = 0;
};

// The silent "sharedPlaybackWakeHost" message asks the owner of a shared
// session to host it again. The request stays pending until a session this
// device owns with that id is found (at a later start or lifecycle change),
// or a later wake replaces it.
class SharedPlaybackWake {
public:
    explicit SharedPlaybackWake(utils::Logger &logger) : logger_(logger) {}

    // The session side registers late; null when there is none.
    void setHost(SharedSessionHost *host) { host_ = host; }
    [[nodiscard]] SharedSessionHost *host() const { return host_; }

    // True when `data` is a wake (whatever it then did), false otherwise.
    QCoro::Task<bool> dispatchAsync(toolkit::Value data, bool waitForRecovery = false);
    // True when it acted on the pending wake. The application page calls it on
    // start and on every lifecycle change.
    bool consumePending();

    [[nodiscard]] const std::optional<QString> &pending() const { return pending_; }

private:
    utils::Logger &logger_;
    SharedSessionHost *host_ = nullptr;
    std::optional<QString> pending_;
};

} // namespace lirva::app::services::push
