/*
 * Lets a shared-playback wake act on whichever share-link bloc the lookup returns at that moment.
 * Each entry point first passes one check that drops a missing or closed bloc, then asks the
 * coordinator, awaits the session's recovery or queues an event. Without an open bloc the answer
 * is none, or nothing happens.
 */
#include "app/share_link/share_link_wake_host.h"

#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/shared_playback/shared_playback_coordinator.h"

namespace lirva::app::share_link {

std::shared_ptr<ShareLinkBloc> ShareLinkWakeHost::openBloc() const {
    // An empty lookup function would throw when called, so it counts as no bloc.
    std::shared_ptr<ShareLinkBloc> bloc = bloc_ ? bloc_() : nullptr;
    return bloc && !bloc->isClosed() ? bloc : nullptr;
}

std::optional<QString> ShareLinkWakeHost::ownedSessionId() const {
    const std::shared_ptr<ShareLinkBloc> bloc = openBloc();
    if (!bloc) {
        return std::nullopt;
    }
    const shared_playback::ShareSessionContextPtr &context =
        bloc->context().coordinator().context();
    // A context alone is not enough: with a role other than owner the answer is none.
    if (!context || context->role != shared_playback::SharedPlaybackRole::owner) {
        return std::nullopt;
    }
    return context->sessionId;
}

QCoro::Task<void> ShareLinkWakeHost::recoverSharedSessionAsync(bool afterAppResume) {
    const std::shared_ptr<ShareLinkBloc> bloc = openBloc();
    if (!bloc) {
        co_return;
    }
    // The bloc is held until the recovery ends.
    co_await bloc->session().recoverSharedSession(afterAppResume);
}

void ShareLinkWakeHost::resumeSharedSession() {
    if (const std::shared_ptr<ShareLinkBloc> bloc = openBloc()) {
        bloc->add(std::make_shared<ResumeSharedSessionEvent>());
    }
}

} // namespace lirva::app::share_link
