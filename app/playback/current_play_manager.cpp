/*
 * Keeps the session's state in fields and reaches the rest of the program through optional
 * callbacks, each tested before it is called. Attaching fills the fields and detaching clears
 * them, and both report the connection status last, so a listener finds the new fields in place.
 * In between, role, mode, link and the device-switch flag decide whether a command belongs to this
 * device or to the session. Drift and song-start checks remember a little between calls so as not
 * to move the player too often.
 */
#include "app/playback/current_play_manager.h"

#include "utils/spawn.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lirva::app::playback {

QString toString(ControllerMode mode) {
    return mode == ControllerMode::controlOnly ? QStringLiteral("ControllerMode.controlOnly")
                                               : QStringLiteral("ControllerMode.listenLoose");
}

// The mode is stored as given, without the Owner rule of setControllerMode; isRemoteControlMode
// tests the role itself.
void CurrentPlayManager::attachSharedSession(std::optional<QString> connectionId,
                                             ControllerMode mode, ShareLink link,
                                             SessionRole role) {
    connectionId_ = std::move(connectionId);
    controllerMode_ = mode;
    link_ = std::move(link);
    role_ = role;
    isDeviceSwitching_ = false;
    hasSharedSession_ = true;
    setConnectionStatus(ShareConnectionStatus::connected);
}

// Each call replaces all three values, so `user` must be the user's own mode every time and not
// the one the session has set.
void CurrentPlayManager::noteSessionRepeat(RepeatState user, RepeatState session,
                                           std::function<QCoro::Task<void>(RepeatState)> giveBack) {
    userRepeat_ = user;
    sessionRepeat_ = session;
    giveBackRepeat_ = std::move(giveBack);
}

QCoro::Task<void> CurrentPlayManager::detachSharedSession() {
    // The user's own repeat mode goes back on the player the session set
    // its own on; a player that does not answer holds no leave back.
    const std::optional<RepeatState> user = std::exchange(userRepeat_, std::nullopt);
    const std::function<QCoro::Task<void>(RepeatState)> giveBack =
        std::exchange(giveBackRepeat_, nullptr);
    sessionRepeat_.reset();
    if (user && giveBack) {
        utils::spawn(giveBack(*user));
    }
    link_.reset();
    connectionId_.reset();
    lastHostState.reset();
    role_ = SessionRole::Owner;
    controllerMode_ = ControllerMode::listenLoose;
    hasSharedSession_ = false;
    driftPending_ = false;
    songStartAnchor_.reset();
    hostsSharedSession_ = false;
    setConnectionStatus(ShareConnectionStatus::disconnected);
    co_return;
}

void CurrentPlayManager::updateActiveShareLink(const ShareLink &link) {
    // An update for a session already left, or for another one, is dropped. A link without a
    // shortId matches nothing.
    if (!link_ || !link_->shortId || link_->shortId != link.shortId) {
        return;
    }
    link_ = link;
    if (onSessionChanged) {
        onSessionChanged(link, role_);
    }
}

void CurrentPlayManager::setControllerMode(ControllerMode mode) {
    // An Owner who asks for controlOnly gets listenLoose.
    const ControllerMode next = role_ == SessionRole::Owner && mode == ControllerMode::controlOnly
                                    ? ControllerMode::listenLoose
                                    : mode;
    if (next == controllerMode_) {
        return;
    }
    const QString line = QStringLiteral("[SyncManager] ControllerMode changed: ") +
                         toString(controllerMode_) + QStringLiteral(" -> ") + toString(next);
    if (debugPrint) {
        debugPrint(line);
    } else {
        qDebug().noquote() << line;
    }
    controllerMode_ = next;
}

// Twice the clock uncertainty, in seconds, with a floor of 0.75: 200 ms gives 0.4 and so 0.75,
// while 500 ms gives 1.0. Differences within the clock's own error thus cause no seek.
void CurrentPlayManager::updateSharedClockUncertainty(qint64 uncertaintyMs) {
    driftThreshold_ =
        std::max(kMinDriftThreshold, 2.0 * static_cast<double>(uncertaintyMs) / 1000.0);
}

// Expects a magnitude in seconds; a negative value counts as no drift. At threshold 0.75, 1.0 is
// only noted and a following 1.2 is corrected, but 0.5 in between clears the note. The threshold
// is tested first, so at 2.4 a drift of 2.2 is left alone.
bool CurrentPlayManager::shouldCorrectSharedDrift(double difference) {
    if (difference <= driftThreshold_) {
        driftPending_ = false;
        return false;
    }
    // Also reached by NaN: an unknown drift is corrected.
    if (std::isnan(difference) || difference > kImmediateDrift || driftPending_) {
        driftPending_ = false;
        return true;
    }
    driftPending_ = true;
    return false;
}

// Detaching clears the anchor, so joining again can align once more.
bool CurrentPlayManager::takeSongStartAlignment(const QString &anchor) {
    if (songStartAnchor_ == anchor) {
        return false;
    }
    songStartAnchor_ = anchor;
    return true;
}

// A device switch counts for every role, controlOnly for those other than Owner.
bool CurrentPlayManager::isRemoteControlMode() const {
    return isDeviceSwitching_ ||
           (controllerMode_ == ControllerMode::controlOnly && role_ != SessionRole::Owner);
}

// Excludes both conditions of isRemoteControlMode, so the two are never true together.
bool CurrentPlayManager::isListeningController() const {
    return link_.has_value() && role_ == SessionRole::Controller && !isDeviceSwitching_ &&
           controllerMode_ != ControllerMode::controlOnly;
}

bool CurrentPlayManager::shouldAdvanceAfterDislike() const {
    if (!link_) {
        return true;
    }
    return role_ == SessionRole::Owner || role_ == SessionRole::Controller;
}

QCoro::Task<bool>
CurrentPlayManager::requestListeningControllerIntent(std::optional<CurrentPlayViewModel> model) {
    if (!isListeningController() || !model || !onControllerIntent) {
        co_return false;
    }
    // A copy keeps the callable alive across the await, even if the member is replaced meanwhile.
    auto intent = onControllerIntent;
    co_await intent(std::move(*model));
    co_return true;
}

QCoro::Task<void>
CurrentPlayManager::requestRemoteForward(std::optional<QString> dislikedIsrc,
                                         std::optional<QString> dislikedCatalogId) {
    if (!isRemoteControlMode() && !isListeningController()) {
        co_return;
    }
    // An Owner gets this far only during a device switch.
    if ((role_ == SessionRole::Owner || role_ == SessionRole::Controller) && onRemoteForward) {
        auto forward = onRemoteForward;
        co_await forward(std::move(dislikedIsrc), std::move(dislikedCatalogId));
    }
}

void CurrentPlayManager::setConnectionStatus(ShareConnectionStatus status) {
    if (status == connectionStatus_) {
        return;
    }
    connectionStatus_ = status;
    // An error belongs to the status it came with and is dropped on a change.
    connectionError_.reset();
    if (onConnectionStatusChanged) {
        onConnectionStatusChanged(status, std::nullopt);
    }
}

} // namespace lirva::app::playback
