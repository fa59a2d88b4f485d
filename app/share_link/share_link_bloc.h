#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/services/common/playback_operation.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/share_link/share_link_controller_intents.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/share_role_context.h"
#include "bloc/qv_bloc.h"
#include "utils/shared_completion.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <deque>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <typeinfo>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayManager;
class CurrentPlayEvent;
} // namespace lirva::app::playback

namespace lirva::app::services::common {
class MacosRemoteControls;
}

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::base::device {
class DeviceInformation;
}

namespace lirva::app::shared_playback {
class SharedPlaybackApi;
class SharedVolumeController;
struct SharedPresenceEvent;
struct SharedPlaybackViewState;
} // namespace lirva::app::shared_playback

namespace lirva::app::share_link {

using playback::CurrentPlayState;
using playback::CurrentPlayViewModel;
using services::common::NowPlayingItem;
using services::common::PlayerStateType;
using services::common::RepeatState;
using shared_playback::PendingPlaybackCommand;
using shared_playback::PlaybackSnapshot;
using shared_playback::ShareSessionContextPtr;

class ShareInvitationOutlet;

// What the bloc works with besides the five collaborators of its
// constructor: the REST client that starts sessions, the scheduler whose
// clock is the local time, the catalogue's look-up of songs by ISRC, and
// the one volume controller of the process (none where there is no
// player host).
struct ShareLinkBlocServices {
    std::shared_ptr<shared_playback::SharedPlaybackApi> api;
    utils::Scheduler *scheduler = nullptr;
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
    std::shared_ptr<shared_playback::SharedVolumeController> volume;
    // Makes the ids of new shared queue entries (random UUIDs by default).
    PlayableQueueBuilder::UuidSource newUuid;
    // The message catalogue (none before it is loaded) and the interface
    // language code ("ru" picks the Russian inline texts).
    std::function<const l10n::CustomLocalization *()> localization;
    std::function<QString()> languageCode;
    // Where a new invitation is shared, and the product's web host of its
    // link ("lirva.app" when empty).
    std::shared_ptr<ShareInvitationOutlet> invitationOutlet;
    QString webHost;
    // What the system calls this computer: the name it registers under as
    // an owner playback device (a fallback name without it).
    std::shared_ptr<base::device::DeviceInformation> deviceInformation;
};

// The one controller of shared listening for the signed-in user. It owns
// `ShareLinkState`, runs every action as an event (one at a time, in
// arrival order), and ties together the shared playback coordinator, the
// current-play side of playback and the screens. Notifications of the
// coordinator and the manager become internal events; beside the events the
// host keeps a serial chain of observation commits, which publish what the
// local player really does.
class ShareLinkBloc final : public bloc::QvBloc<ShareLinkEvent, ShareLinkState> {
public:
    static constexpr qint64 kPositionFallbackMs = 2'000;
    static constexpr qint64 kHostNextDeadlineMs = 6'000;
    static constexpr qint64 kIsrcLookupBackoffMs = 30'000;
    static constexpr int kIsrcLookupBatch = 17;
    // Commands already carried out that a repeated delivery may name again.
    static constexpr std::size_t kHandledHostCommandLimit = 128;
    // Verification reads of a command's result, this far apart.
    static constexpr qint64 kHostCommandVerifyIntervalMs = 1'000;

    ShareLinkBloc(std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc,
                  std::shared_ptr<playback::CurrentPlayDeviceRegistry> deviceRegistry,
                  utils::Logger &logger, std::shared_ptr<playback::CurrentPlayManager> manager,
                  std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator,
                  ShareLinkBlocServices services);
    ~ShareLinkBloc() override;

    [[nodiscard]] const std::shared_ptr<shared_playback::SharedVolumeController> &volume() const {
        return services_.volume;
    }
    [[nodiscard]] shared_playback::SharedPlaybackCoordinator &coordinator() const {
        return *coordinator_;
    }
    [[nodiscard]] playback::CurrentPlayManager &manager() const { return *manager_; }
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayBloc> &currentPlayBloc() const {
        return currentPlayBloc_;
    }
    [[nodiscard]] utils::Logger &log() const { return logger_; }
    [[nodiscard]] const ShareLinkBlocServices &services() const { return services_; }
    [[nodiscard]] const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> &
    sharedCoordinator() const {
        return coordinator_;
    }
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayManager> &sharedManager() const {
        return manager_;
    }
    // Expires with the bloc: work that may outlive it checks this first.
    [[nodiscard]] std::weak_ptr<bool> lifetime() const { return alive_; }
    // The media-key bridge the registration started; disposed by close.
    void setRemoteControls(std::shared_ptr<services::common::MacosRemoteControls> controls) {
        remoteControls_ = std::move(controls);
    }

    // A screen claims an error before showing it: each distinct error text
    // is shown once, however many screens listen.
    [[nodiscard]] bool claimErrorForPresentation(const QString &error);
    void releasePresentationError() { presentedError_.reset(); }

    // A leave or close finishing in the background; every session start
    // waits for it first.
    void trackPendingSessionCleanup(QCoro::Task<void> cleanup);
    [[nodiscard]] QCoro::Task<void> waitForPendingSessionCleanup();
    [[nodiscard]] bool hasPendingSessionCleanup() const { return pendingCleanup_.has_value(); }

    // Starts a session of the link `shortId` with this computer as its host:
    // attaches it to current play, synchronises the coordinator and
    // publishes the player at once. Failures reach the caller.
    [[nodiscard]] QCoro::Task<void> startHostSession(ShareLink link);
    // Publishes a fresh observation of the local player (an anchor, even
    // when nothing changed) and waits for it.
    [[nodiscard]] QCoro::Task<void> publishCurrentState();

    // Unhooks from current play, the manager and the coordinator; a closed
    // bloc is never called back.
    [[nodiscard]] QCoro::Task<void> closeAsync();

    // --- native reads (never fail; none instead) ---
    [[nodiscard]] QCoro::Task<std::optional<NowPlayingItem>> safeNowPlayingItem();
    [[nodiscard]] QCoro::Task<std::optional<PlayerStateType>> safeNativePlayerState();
    [[nodiscard]] QCoro::Task<std::optional<RepeatState>> safeNativeRepeatState();
    [[nodiscard]] QCoro::Task<std::optional<double>>
    safeCurrentPlaybackPosition(std::optional<NowPlayingItem> item);
    void clearPlaybackPositionFallback();
    [[nodiscard]] static bool sameNativePlaybackItem(const std::optional<NowPlayingItem> &a,
                                                     const std::optional<NowPlayingItem> &b);
    // A local Next not yet visible natively (set when the user presses Next
    // on the host).
    void notePendingHostNext(std::optional<NowPlayingItem> item);
    [[nodiscard]] bool hostNextStillPending(const std::optional<NowPlayingItem> &item);
    void scheduleQueueHydration(const ShareSessionContextPtr &context,
                                const playback::CurrentPlayModel &model,
                                const SharedQueueSourceWindow &window);
    [[nodiscard]] bool isQueueHydrationRunning() const { return queueHydrationRunning_; }
    [[nodiscard]] const std::optional<qint64> &lastNativePositionServerTimeMs() const {
        return lastNativePositionServerTimeMs_;
    }

    // --- host observation commits ---
    [[nodiscard]] QCoro::Task<void>
    enqueueCurrentPlayObservation(CurrentPlayState state,
                                  std::optional<CurrentPlayViewModel> controllerPrevious = {},
                                  bool forceAnchor = false);
    [[nodiscard]] bool isMeaningfulHostObservation(const PlaybackSnapshot &base,
                                                   const PlaybackSnapshot &observation) const;
    [[nodiscard]] std::optional<shared_playback::NativeApplyAck>
    buildNativeAck(const std::optional<PendingPlaybackCommand> &pending,
                   const PlaybackSnapshot &observation, const std::vector<SharedQueueItem> &queue,
                   int observedQueueIndex, const std::optional<NowPlayingItem> &nativeItem,
                   int readyQueueCount) const;
    // --- host command execution ---
    // A command the coordinator hands to this host: carried out once, after
    // every earlier one.
    void onHostCommand(const PendingPlaybackCommand &command);
    // Completes once every command received so far has finished.
    [[nodiscard]] QCoro::Task<void> waitForHostCommands();
    [[nodiscard]] bool isHostCommandHandled(const QString &commandId) const;

    // --- controller intents ---
    // The desired playback of a listening controller (the manager's intent
    // callback).
    [[nodiscard]] QCoro::Task<void> submitListeningControllerIntent(CurrentPlayViewModel desired);
    // Next (or Next after a dislike) as a forward command to the host.
    [[nodiscard]] QCoro::Task<void>
    submitRemoteForwardCommand(std::optional<QString> dislikedIsrc = std::nullopt,
                               std::optional<QString> dislikedCatalogId = std::nullopt);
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

    // --- recovery ---
    // Brings the session back after a resume, a lost connection or a lost
    // host: one run at a time, requests during a run merged into it.
    [[nodiscard]] QCoro::Task<void> recoverSharedSession(bool afterAppResume = false);
    // The owner's context lost its host (waiting for it, or the coordinator
    // says the host is unavailable): recovery claims the lease again.
    [[nodiscard]] bool shouldResumeSharedHost() const;
    // --- follower playback bridge ---
    // Every coordinator view state: follower applies, forced queue
    // refreshes, unavailable queues, pauses and host loss.
    void onSharedPlaybackState(const shared_playback::SharedPlaybackViewState &view);
    // Whether the follower apply enqueued as number `sequence` for this
    // bloc, connection, generation and revision is still the newest.
    [[nodiscard]] bool
    isLocalApplyStillWanted(const std::shared_ptr<playback::CurrentPlayBloc> &target,
                            const QString &connectionId, qint64 generation, qint64 revision,
                            quint64 sequence) const;

private:
    // The steps of a coordinator view state (share_link_follower.cpp).
    void followSharedSnapshot(const shared_playback::SharedPlaybackViewState &view, bool replayDue,
                              std::vector<std::function<void()>> &afterwards);
    void enqueueLocalSnapshotApply(const shared_playback::SharedPlaybackViewState &view,
                                   const CurrentPlayViewModel &model);
    void pauseFollowerWhileHostApplies(const shared_playback::SharedPlaybackViewState &view,
                                       SharedPlaybackUiStatus previousStatus,
                                       std::optional<qint64> previousGeneration);
    void onSharedHostUnavailable(const shared_playback::SharedPlaybackViewState &view,
                                 SharedPlaybackUiStatus previousStatus,
                                 std::vector<std::function<void()>> &afterwards);
    [[nodiscard]] QCoro::Task<void> runRecoveryLoop(quint64 run,
                                                    utils::SharedCompletion<bool> done);
    [[nodiscard]] QCoro::Task<void> recoverSharedSessionOnce(bool afterAppResume);
    void schedulePersonalRatingHydration(const ShareSessionContextPtr &context,
                                         const PlaybackSnapshot &snapshot,
                                         const CurrentPlayViewModel &model);
    [[nodiscard]] QCoro::Task<void>
    hydratePersonalRating(ShareSessionContextPtr context, QString isrcKey,
                          shared_playback::PlaybackSnapshotPtr snapshot,
                          std::shared_ptr<playback::CurrentPlayBloc> target,
                          QString trackInstanceId);

    // The running recovery (its run number) and what waits for it.
    std::optional<utils::SharedCompletion<bool>> recovery_;
    quint64 recoveryRun_ = 0;
    bool appResumeRecoveryRequested_ = false;
    SharedPlaybackUiStatus lastCoordinatorStatus_ = SharedPlaybackUiStatus::idle;
    std::optional<qint64> lastSnapshotGeneration_;
    std::optional<QString> lastLocalApplyKey_;
    quint64 localApplySequence_ = 0;
    bool fullSnapshotRefreshRunning_ = false;
    std::optional<QString> lastFullSnapshotRefreshKey_;
    std::set<QString> ratingHydrationKeys_;

public:
    // --- owner playback devices ---
    // One current-play bloc per device of the account; these bind this bloc
    // to the one of the device it plays on.
    void activateCurrentPlayDevice(const QString &deviceId, bool isCurrentDevice = false);
    void activatePrimaryCurrentPlayDevice();
    void syncCurrentPlayDevices(const std::vector<OwnerPlaybackDeviceDto> &devices);
    void removeCurrentPlayDevice(const QString &deviceId);
    // Makes `bloc` the current-play bloc this bloc follows and hooks into
    // (nothing when it is that one already).
    void activateCurrentPlayBloc(std::shared_ptr<playback::CurrentPlayBloc> bloc);
    // None where there is one current-play bloc only.
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &
    deviceRegistry() const {
        return deviceRegistry_;
    }
    [[nodiscard]] bool sessionTransitionInProgress() const { return sessionTransitionInProgress_; }

    // Whether the session is being replaced or switched (observations wait).
    void setSessionTransitionInProgress(bool inProgress) {
        sessionTransitionInProgress_ = inProgress;
    }

protected:
    void onObserver(const ShareLinkEvent &event) override;
    void onTransitionObserver(const TransitionType &transition) override;
    [[nodiscard]] ShareLinkState onErrorState(const std::exception_ptr &error) override;

private:
    friend class ShareRoleContext;

    struct PendingHostNext {
        ShareSessionContextPtr context;
        qint64 deadlineMs = 0;
        std::optional<NowPlayingItem> item;
        int projection = 0;
    };
    struct DislikeBaseline {
        QString commandId;
        std::optional<NowPlayingItem> item;
    };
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
    struct HostCommandRun;

    void installManagerCallbacks();
    void clearManagerCallbacks();
    void subscribeCoordinator();
    void setupCurrentPlaySubscription();
    void detachCurrentPlay();
    void onCurrentPlayStateChanged(const CurrentPlayState &state);
    void onPresence(const shared_playback::SharedPresenceEvent &event);
    void onSharedSessionClosed(const ShareSessionContextPtr &context);
    [[nodiscard]] QCoro::Task<void> detachClosedSession(ShareSessionContextPtr context);

    [[nodiscard]] QCoro::Task<void>
    commitCurrentPlayObservation(CurrentPlayState state,
                                 std::optional<CurrentPlayViewModel> controllerPrevious,
                                 bool forceAnchor, int capturedEpoch, bool capturedResumePending,
                                 ShareSessionContextPtr context);
    [[nodiscard]] QCoro::Task<void>
    commitStationSearchProgress(ShareSessionContextPtr context, CurrentPlayViewModel data,
                                std::optional<PendingPlaybackCommand> pending);
    [[nodiscard]] bool nativeDislikeAdvanced(const PendingPlaybackCommand &command,
                                             const std::optional<NowPlayingItem> &item) const;
    [[nodiscard]] static std::optional<std::vector<SharedQueueItem>>
    replacementQueue(const PendingPlaybackCommand &command);
    [[nodiscard]] static std::optional<std::vector<SharedQueueItem>>
    replacementQueueInRequestedOrder(const std::vector<SharedQueueItem> &canonical,
                                     const std::vector<SharedQueueItem> &requested);
    [[nodiscard]] QCoro::Task<void>
    runQueueHydration(ShareSessionContextPtr context,
                      std::shared_ptr<playback::CurrentPlayBloc> bloc, int projection,
                      QStringList batch, std::vector<apple::SongPtr> targets);
    [[nodiscard]] bool isRemoteControlMode() const;
    [[nodiscard]] qint64 localNowMs() const;

    // Host command execution (share_link_host_commands.cpp).
    [[nodiscard]] QCoro::Task<void> runHostCommandLink(PendingPlaybackCommand command,
                                                       ShareSessionContextPtr context);
    // Carried out as named steps: start the run, race the apply step
    // against the budget, then reject with its code or verify the result;
    // a failure is rejected, and finishing reconciles.
    [[nodiscard]] QCoro::Task<void> executeHostCommand(PendingPlaybackCommand command);
    [[nodiscard]] std::shared_ptr<HostCommandRun>
    startHostCommandRun(const PendingPlaybackCommand &command);
    [[nodiscard]] qint64 hostCommandBudgetMs(const PendingPlaybackCommand &command) const;
    [[nodiscard]] qint64 hostCommandElapsedMs(const std::shared_ptr<HostCommandRun> &run) const;
    [[nodiscard]] bool isHostCommandStillPending(const QString &commandId) const;
    void sendHostNativeCancel(const std::shared_ptr<HostCommandRun> &run);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    raceHostApplyStep(std::shared_ptr<HostCommandRun> run, qint64 budget);
    [[nodiscard]] QCoro::Task<void> rejectHostCommandWithCode(std::shared_ptr<HostCommandRun> run,
                                                              QString code);
    [[nodiscard]] QCoro::Task<void> verifyHostCommand(std::shared_ptr<HostCommandRun> run,
                                                      qint64 budget);
    [[nodiscard]] QCoro::Task<void> failHostCommand(std::shared_ptr<HostCommandRun> run,
                                                    std::exception_ptr failure, bool timedOut);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    applyHostCommand(PendingPlaybackCommand command,
                     std::shared_ptr<services::common::PlaybackOperation> operation);
    [[nodiscard]] QCoro::Task<void> finishHostCommand(std::shared_ptr<HostCommandRun> run,
                                                      bool reconcile);
    [[nodiscard]] static std::optional<RepeatState>
    repeatStateFromCommand(const PendingPlaybackCommand &command);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    applySetShuffleCommand(PendingPlaybackCommand command,
                           std::shared_ptr<services::common::PlaybackOperation> operation);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    applyReplaceQueueCommand(PendingPlaybackCommand command,
                             std::shared_ptr<services::common::PlaybackOperation> operation);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    applySelectTrackCommand(PendingPlaybackCommand command,
                            std::shared_ptr<services::common::PlaybackOperation> operation);
    [[nodiscard]] QCoro::Task<bool>
    playHostQueue(std::vector<SharedQueueItem> queue, int startIndex,
                  std::shared_ptr<services::common::PlaybackOperation> operation,
                  std::optional<QString> queueName, bool shuffle);
    void cancelActiveHostOperationFor(const shared_playback::SharedPlaybackViewState &view);
    // Cancels the command under execution and wakes its wait.
    void cancelActiveHostOperation();
    // Forgets `run` as the command under execution (when it still is).
    void releaseActiveHostRun(const std::shared_ptr<HostCommandRun> &run);

    // Controller intents (share_link_controller_submit.cpp).
    [[nodiscard]] QCoro::Task<void>
    submitControllerIntent(std::optional<CurrentPlayViewModel> desired,
                           std::optional<CurrentPlayViewModel> previousUi = std::nullopt,
                           bool replayQueuedDomains = false);
    [[nodiscard]] bool hasQueuedControllerIntentNewerThanSubmitted() const;
    void clearControllerQueue();
    void onCurrentPlayTransition(const playback::CurrentPlayEvent &event,
                                 const CurrentPlayState &before, const CurrentPlayState &after);
    // Whether a coalesced controller intent is replayed for this view state.
    bool settleControllerIntents(const shared_playback::SharedPlaybackViewState &view);
    void replayQueuedRemoteDislike();
    [[nodiscard]] std::optional<CurrentPlayViewModel>
    viewModelFromSnapshot(const PlaybackSnapshot &snapshot) const;

    std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc_;
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> deviceRegistry_;
    utils::Logger &logger_;
    std::shared_ptr<playback::CurrentPlayManager> manager_;
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator_;
    ShareLinkBlocServices services_;
    // The context of every subscription: gone with the bloc.
    QObject context_;
    QMetaObject::Connection currentPlaySubscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool closed_ = false;
    // What the roles reach of this bloc instead of its members.
    ShareRoleContext roleContext_{*this};

    bool appResumeRecoveryPending_ = false;
    int controllerIntentEpoch_ = 0;
    PlayableQueueBuilder queueBuilder_;
    utils::SharedCompletion<bool> observationTail_;
    std::optional<utils::SharedCompletion<bool>> pendingCleanup_;
    std::set<QString> queuedHostCommandIds_;
    std::deque<QString> handledHostCommandOrder_;
    std::set<QString> handledHostCommandIds_;
    utils::SharedCompletion<bool> hostCommandTail_;
    std::shared_ptr<services::common::PlaybackOperation> activeHostOperation_;
    std::shared_ptr<HostCommandRun> activeHostRun_;
    std::shared_ptr<services::common::MacosRemoteControls> remoteControls_;
    std::optional<DislikeBaseline> dislikeBaseline_;
    // The repeat mode a controller's command set on the player. Current
    // play learns it only when its event is handled; until its own mode
    // moves away from `before`, observations publish `mode`, not the old one.
    struct AppliedRepeat {
        ShareSessionContextPtr context;
        RepeatState mode = RepeatState::none;
        std::optional<RepeatState> before;
    };
    std::optional<AppliedRepeat> appliedRepeat_;
    [[nodiscard]] std::optional<RepeatState>
    heldAppliedRepeat(const ShareSessionContextPtr &context,
                      const std::optional<RepeatState> &shown);
    bool queueHydrationRunning_ = false;
    // A look-up's back-off is kept per session context, current-play bloc,
    // queue projection and ISRC. The context and bloc are held weakly and
    // compared by owner: an entry outlives neither's identity, so a new
    // context or bloc at a reused address starts without back-off.
    struct IsrcLookupKey {
        std::weak_ptr<const void> context;
        std::weak_ptr<const void> bloc;
        int projection = 0;
        QString isrc;
        [[nodiscard]] bool operator<(const IsrcLookupKey &other) const;
    };
    std::map<IsrcLookupKey, qint64> isrcLookupNotBefore_;
    bool sessionTransitionInProgress_ = false;
    std::optional<QString> presentedError_;
    std::optional<double> lastNativePosition_;
    std::optional<qint64> lastNativePositionReadAtMs_;
    std::optional<qint64> lastNativePositionServerTimeMs_;
    std::optional<NowPlayingItem> lastNativePositionItem_;
    std::optional<PendingHostNext> pendingHostNext_;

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
