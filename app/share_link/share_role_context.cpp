/*
 * Forwards a role's requests to the one bloc it holds by reference, so it owns no part of that
 * bloc and must not be used after the bloc is gone. Answers are read from the bloc at the time of
 * the call and not kept here. Work that suspends takes the alive token beforehand and checks it
 * before it touches this context again.
 */
#include "app/share_link/share_role_context.h"

#include "app/playback/current_play_manager.h"
#include "app/share_link/share_link_bloc.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/scheduler.h"

#include <QtCore/QDateTime>

namespace lirva::app::share_link {

void ShareRoleContext::add(std::shared_ptr<ShareLinkEvent> event) const {
    bloc_.add(std::move(event));
}

const ShareLinkState &ShareRoleContext::state() const {
    return bloc_.state();
}

shared_playback::SharedPlaybackCoordinator &ShareRoleContext::coordinator() const {
    // Dereferenced without a check, so the bloc must hold a coordinator.
    return *bloc_.coordinator_;
}

const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> &
ShareRoleContext::sharedCoordinator() const {
    return bloc_.coordinator_;
}

const std::shared_ptr<playback::CurrentPlayBloc> &ShareRoleContext::currentPlayBloc() const {
    // This refers to the bloc's own pointer: copy it to keep the same current-play bloc across a
    // suspension.
    return bloc_.currentPlayBloc_;
}

playback::CurrentPlayManager &ShareRoleContext::manager() const {
    return *bloc_.manager_;
}

const std::shared_ptr<playback::CurrentPlayManager> &ShareRoleContext::sharedManager() const {
    return bloc_.manager_;
}

utils::Logger &ShareRoleContext::log() const {
    return bloc_.logger_;
}

const ShareLinkBlocServices &ShareRoleContext::services() const {
    return bloc_.services_;
}

utils::Scheduler *ShareRoleContext::scheduler() const {
    return bloc_.services_.scheduler;
}

qint64 ShareRoleContext::nowMs() const {
    utils::Scheduler *scheduler = bloc_.services_.scheduler;
    // The two clocks count from different origins, so use the result for differences between two
    // calls and not as a date.
    return scheduler ? scheduler->monotonicMs() : QDateTime::currentMSecsSinceEpoch();
}

std::shared_ptr<const bool> ShareRoleContext::aliveToken() const {
    return bloc_.aliveToken();
}

bool ShareRoleContext::closed() const {
    return bloc_.closed_;
}

bool ShareRoleContext::isRemoteControlMode() const {
    return bloc_.manager_->isRemoteControlMode();
}

bool ShareRoleContext::sessionTransitionInProgress() const {
    return bloc_.session_.sessionTransitionInProgress();
}

} // namespace lirva::app::share_link
