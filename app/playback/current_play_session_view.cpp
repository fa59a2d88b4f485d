#include "app/playback/current_play_session_view.h"

#include "app/playback/current_play_manager.h"

namespace lirva::app::playback {

namespace {

SessionSeat seatOf(SessionRole role) {
    switch (role) {
    case SessionRole::Owner:
        return SessionSeat::owner;
    case SessionRole::Controller:
        return SessionSeat::controller;
    case SessionRole::Listener:
        return SessionSeat::listener;
    }
    return SessionSeat::listener;
}

} // namespace

CurrentPlaySessionView currentPlaySessionView(const CurrentPlayManager *manager) {
    CurrentPlaySessionView view;
    if (manager == nullptr) {
        return view;
    }
    view.shared = manager->hasSharedSession();
    const std::optional<ShareLink> &link = manager->activeShareLink();
    view.withOthers = view.shared && link && !link->isPersonal.value_or(false);
    view.remoteControl = manager->isRemoteControlMode();
    view.seat = view.shared ? seatOf(manager->role()) : SessionSeat::listener;
    view.connection = manager->connectionStatus();
    view.connectionError = manager->connectionError().value_or(QString());
    return view;
}

} // namespace lirva::app::playback
