/*
 * Copies the manager's session data into a plain view for the pages, which keeps its defaults when
 * there is no manager.
 */
#include "app/playback/current_play_session_view.h"

#include "app/playback/current_play_manager.h"

namespace lirva::app::playback {

CurrentPlaySessionView currentPlaySessionView(const CurrentPlayManager *manager) {
    CurrentPlaySessionView view;
    if (manager == nullptr) {
        return view;
    }
    view.shared = manager->hasSharedSession();
    const std::optional<ShareLink> &link = manager->activeShareLink();
    view.withOthers = view.shared && link && !link->isPersonal.value_or(false);
    view.remoteControl = manager->isRemoteControlMode();
    const SessionRole role = manager->role();
    // Inside a session, a role that is neither listener nor owner sits as controller; outside one
    // the seat stays listener, whatever the role.
    if (view.shared && role != SessionRole::Listener) {
        view.seat = role == SessionRole::Owner ? SessionSeat::owner : SessionSeat::controller;
    }
    view.connection = manager->connectionStatus();
    view.connectionError = manager->connectionError().value_or(QString());
    return view;
}

} // namespace lirva::app::playback
