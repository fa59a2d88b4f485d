#pragma once

#include "app/playback/shared_session_modes.h"

#include <QtCore/QString>

namespace lirva::app::playback {

class CurrentPlayManager;

// Where this device sits in the shared session it plays in.
enum class SessionSeat {
    owner,
    controller,
    listener
};

// What a page shows of the shared session the player takes part in, read
// from the manager when the page draws, in the app's own terms (the pages
// compile none of the backend's models).
struct CurrentPlaySessionView {
    // In a shared session at all, one's own personal session included.
    bool shared = false;
    // In a session with a link that is not one's own personal session: the
    // one others can join, which the player marks as shared.
    bool withOthers = false;
    bool remoteControl = false;
    // A listener's when not in a session: nothing to steer.
    SessionSeat seat = SessionSeat::listener;
    ShareConnectionStatus connection = ShareConnectionStatus::disconnected;
    QString connectionError;

    // Whether this device may pause the queue's search (its owner or a
    // controller, or nobody else's session).
    [[nodiscard]] bool steers() const {
        return !shared || seat == SessionSeat::owner || seat == SessionSeat::controller;
    }
};

// Nothing shared when there is no manager.
[[nodiscard]] CurrentPlaySessionView currentPlaySessionView(const CurrentPlayManager *manager);

} // namespace lirva::app::playback
