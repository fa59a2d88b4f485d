#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/share_link/controller/share_controller_intents.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/share_link_state.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <typeinfo>

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayEvent;
} // namespace lirva::app::playback

namespace lirva::app::shared_playback {
struct SharedPlaybackViewState;
}

namespace lirva::app::share_link {

class ShareRoleContext;

// A controlling participant's part of shared listening: what the user wants
// becomes at most one pending command for the host; later changes wait per
// domain and are sent when the host has answered. It owns that queue and
// the capture of current play's transitions, and gives the host's
// observations the controller's side they need.
class ShareControllerRole final : public ShareHostRole::Controller {
public:
    ShareControllerRole(ShareRoleContext &context, ShareHostRole &host);
    ShareControllerRole(const ShareControllerRole &) = delete;
    ShareControllerRole &operator=(const ShareControllerRole &) = delete;

    // The desired playback of a listening controller (the manager's intent
    // callback).
    [[nodiscard]] QCoro::Task<void> submitListeningControllerIntent(CurrentPlayViewModel desired);
    // Next (or Next after a dislike) as a forward command to the host.
    [[nodiscard]] QCoro::Task<void>
    submitRemoteForwardCommand(std::optional<QString> dislikedIsrc = std::nullopt,
                               std::optional<QString> dislikedCatalogId = std::nullopt);
    [[nodiscard]] QCoro::Task<void>
    submitControllerIntent(std::optional<CurrentPlayViewModel> desired,
                           std::optional<CurrentPlayViewModel> previousUi = std::nullopt,
                           bool replayQueuedDomains = false);
    // Before an app-resume refresh: user changes made until it ends are not
    // sent.
    void invalidateControllerIntentsForAppResume();
    void setAppResumeRecoveryPending(bool pending) { appResumeRecoveryPending_ = pending; }
    [[nodiscard]] const std::optional<CurrentPlayViewModel> &queuedControllerIntent() const {
        return queuedControllerIntent_;
    }
    [[nodiscard]] const SharedPlaybackControllerDomains &queuedControllerDomains() const {
        return queuedControllerDomains_;
    }
    // Every transition of current play: the user's own actions become
    // intents (or, on the host, a pending local Next).
    void onCurrentPlayTransition(const playback::CurrentPlayEvent &event,
                                 const CurrentPlayState &before, const CurrentPlayState &after);
    // Whether a coalesced controller intent is replayed for this view state.
    bool settleControllerIntents(const shared_playback::SharedPlaybackViewState &view);
    void replayQueuedRemoteDislike();
    [[nodiscard]] std::optional<CurrentPlayViewModel>
    viewModelFromSnapshot(const PlaybackSnapshot &snapshot) const;
    // The snapshot the follower's player was given: the base of the next
    // intent.
    void noteAppliedSnapshot(const CurrentPlayViewModel &model) { lastSnapshotViewModel_ = model; }
    // Nothing queued belongs to the next connection.
    void forgetConnection();
    void forgetQueuedRemoteDislike() { queuedRemoteDislike_.reset(); }

    // What the host's observations ask of the controller.
    [[nodiscard]] int controllerIntentEpoch() const override { return controllerIntentEpoch_; }
    [[nodiscard]] bool appResumeRecoveryPending() const override {
        return appResumeRecoveryPending_;
    }
    [[nodiscard]] QCoro::Task<void>
    submitObservedIntent(std::optional<CurrentPlayViewModel> desired,
                         std::optional<CurrentPlayViewModel> previous) override;

private:
    struct SubmittedControllerIntent {
        SharedPlaybackControllerDomain domain;
        int version = 0;
    };
    struct ControllerCapture {
        ShareSessionContextPtr context;
        std::optional<CurrentPlayViewModel> data;
        int epoch = 0;
        bool suppressed = false;
    };
    struct QueuedRemoteDislike {
        std::optional<QString> dislikedCatalogId;
        ShareSessionContextPtr context;
        qint64 generation = 0;
        std::optional<QString> dislikedIsrc;
        std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc;
    };

    [[nodiscard]] bool hasQueuedControllerIntentNewerThanSubmitted() const;
    void clearControllerQueue();

    ShareRoleContext &context_;
    ShareHostRole &host_;

    bool appResumeRecoveryPending_ = false;
    int controllerIntentEpoch_ = 0;
    std::optional<CurrentPlayViewModel> lastSnapshotViewModel_;
    std::optional<QString> lastSnapshotKey_;
    std::optional<CurrentPlayViewModel> queuedControllerIntent_;
    SharedPlaybackControllerDomains queuedControllerDomains_;
    std::map<SharedPlaybackControllerDomain, int> controllerDomainVersions_;
    std::map<QString, SubmittedControllerIntent> submittedControllerIntents_;
    std::optional<QueuedRemoteDislike> queuedRemoteDislike_;
    // The capture of the current-play event being handled (they run one at
    // a time): its address and type, and the state its last transition
    // left, so a new event at a reused address is not taken for the old.
    const void *captureEvent_ = nullptr;
    const std::type_info *captureEventType_ = nullptr;
    std::optional<CurrentPlayViewModel> captureLastAfter_;
    std::optional<ControllerCapture> controllerCapture_;
};

} // namespace lirva::app::share_link
