#pragma once

#include "app/share_link/share_link_bloc_services.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_state.h"

#include <QtCore/QtGlobal>

#include <memory>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayManager;
} // namespace lirva::app::playback

namespace lirva::app::shared_playback {
class SharedPlaybackCoordinator;
}

namespace lirva::app::share_link {

class ShareLinkBloc;

// What a role of the share-link bloc (host, follower, controller, session)
// reaches of it: its events and state, the collaborators it was built with,
// its clock and its lifetime. A role holds this instead of the bloc, so the
// bloc needs no public accessors for its own parts.
class ShareRoleContext {
public:
    explicit ShareRoleContext(ShareLinkBloc &bloc) : bloc_(bloc) {}
    ShareRoleContext(const ShareRoleContext &) = delete;
    ShareRoleContext &operator=(const ShareRoleContext &) = delete;

    // The bloc's state changes only through its events: a role queues one.
    void add(std::shared_ptr<ShareLinkEvent> event) const;
    [[nodiscard]] const ShareLinkState &state() const;

    [[nodiscard]] shared_playback::SharedPlaybackCoordinator &coordinator() const;
    // For work that must keep the coordinator while it waits.
    [[nodiscard]] const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> &
    sharedCoordinator() const;
    // The current-play bloc the share-link bloc follows now: it changes with
    // the owner device played on, so a role asks each time.
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayBloc> &currentPlayBloc() const;
    [[nodiscard]] playback::CurrentPlayManager &manager() const;
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayManager> &sharedManager() const;
    [[nodiscard]] utils::Logger &log() const;
    [[nodiscard]] const ShareLinkBlocServices &services() const;
    // The local clock (none in a bloc made without a scheduler).
    [[nodiscard]] utils::Scheduler *scheduler() const;
    [[nodiscard]] qint64 nowMs() const;

    // False once the bloc is being destroyed: work that may outlive it holds
    // this and checks it after every suspension.
    [[nodiscard]] std::shared_ptr<const bool> aliveToken() const;
    // Whether the bloc was closed: a closed bloc starts no more work.
    [[nodiscard]] bool closed() const;
    // This computer only controls a session played elsewhere.
    [[nodiscard]] bool isRemoteControlMode() const;
    // A session is being replaced or switched: observations wait.
    [[nodiscard]] bool sessionTransitionInProgress() const;

private:
    ShareLinkBloc &bloc_;
};

} // namespace lirva::app::share_link
