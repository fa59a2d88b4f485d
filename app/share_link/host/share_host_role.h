#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/services/common/playback_operation.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/share_link/share_link_state.h"
#include "utils/shared_completion.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace lirva::app::playback {
class CurrentPlayBloc;
}

namespace lirva::app::shared_playback {
struct SharedPlaybackViewState;
}

namespace lirva::app::share_link {

using playback::CurrentPlayState;
using playback::CurrentPlayViewModel;
using services::common::NowPlayingItem;
using services::common::PlayerStateType;
using services::common::RepeatState;
using shared_playback::PendingPlaybackCommand;
using shared_playback::PlaybackSnapshot;
using shared_playback::ShareSessionContextPtr;

class ShareRoleContext;
struct HostObservationRun;

// The host's part of shared listening: it carries out the commands the
// coordinator hands to this computer (one at a time, each within its
// budget, verified through observations) and commits what the local player
// really does as the session's state, one observation at a time. It owns
// the state of both and reaches the rest of the bloc through its context.
class ShareHostRole {
public:
    static constexpr qint64 kPositionFallbackMs = 2'000;
    // Within this long of a playing song's start, the host's own start is
    // what its listeners follow: an anchor this far from the session's is
    // committed (see isMeaningfulHostObservation).
    static constexpr qint64 kSongStartMs = 3'000;
    static constexpr double kSongStartToleranceMs = 40.0;
    static constexpr qint64 kHostNextDeadlineMs = 6'000;
    static constexpr qint64 kIsrcLookupBackoffMs = 30'000;
    static constexpr int kIsrcLookupBatch = 17;
    // Commands already carried out that a repeated delivery may name again.
    static constexpr std::size_t kHandledHostCommandLimit = 128;
    // Verification reads of a command's result, this far apart.
    static constexpr qint64 kHostCommandVerifyIntervalMs = 1'000;

    // What an observation asks of the listening controller's side: its
    // intent epoch and resume flag (an observation queued before a resume
    // refresh is not the user's), and the intent a remote-only controller's
    // own action becomes.
    class Controller {
    public:
        virtual ~Controller() = default;
        [[nodiscard]] virtual int controllerIntentEpoch() const = 0;
        [[nodiscard]] virtual bool appResumeRecoveryPending() const = 0;
        [[nodiscard]] virtual QCoro::Task<void>
        submitObservedIntent(std::optional<CurrentPlayViewModel> desired,
                             std::optional<CurrentPlayViewModel> previous) = 0;
    };

    ShareHostRole(ShareRoleContext &context, Controller &controller);
    ~ShareHostRole();
    ShareHostRole(const ShareHostRole &) = delete;
    ShareHostRole &operator=(const ShareHostRole &) = delete;

    // --- observation commits ---
    // Queues an observation of `state` behind the earlier ones and waits for
    // it; `forceAnchor` commits even when nothing changed.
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

    // --- native reads (never fail; none instead) ---
    [[nodiscard]] QCoro::Task<std::optional<NowPlayingItem>> safeNowPlayingItem();
    [[nodiscard]] QCoro::Task<std::optional<PlayerStateType>> safeNativePlayerState();
    [[nodiscard]] QCoro::Task<std::optional<RepeatState>> safeNativeRepeatState();
    [[nodiscard]] QCoro::Task<std::optional<double>>
    safeCurrentPlaybackPosition(std::optional<NowPlayingItem> item);
    void clearPlaybackPositionFallback();
    [[nodiscard]] const std::optional<qint64> &lastNativePositionServerTimeMs() const {
        return lastNativePositionServerTimeMs_;
    }
    [[nodiscard]] static bool sameNativePlaybackItem(const std::optional<NowPlayingItem> &a,
                                                     const std::optional<NowPlayingItem> &b);
    // A local Next not yet visible natively (set when the user presses Next
    // on the host): observations wait while the player still shows `item`.
    void notePendingHostNext(std::optional<NowPlayingItem> item);
    // A Next pressed where it cannot move to another song (the list's last
    // song, repeat off, no station and no endless playback): the player
    // stays on that song, so nothing is awaited and an earlier wait ends.
    void forgetPendingHostNext() { pendingHostNext_.reset(); }
    [[nodiscard]] static bool hostNextCanMove(const CurrentPlayViewModel &data);
    [[nodiscard]] bool hostNextStillPending(const std::optional<NowPlayingItem> &item);
    // Looks up, in the background, the catalogue songs of the window's
    // entries that have none yet.
    void scheduleQueueHydration(const ShareSessionContextPtr &context,
                                const playback::CurrentPlayModel &model,
                                const SharedQueueSourceWindow &window);

    // --- host command execution ---
    // A command the coordinator hands to this host: carried out once, after
    // every earlier one.
    void onHostCommand(const PendingPlaybackCommand &command);
    // Completes once every command received so far has finished.
    [[nodiscard]] QCoro::Task<void> waitForHostCommands();
    [[nodiscard]] bool isHostCommandHandled(const QString &commandId) const;
    // Cancels the command under execution when the view state says it is
    // over (rejected, host lost, or another command pending).
    void cancelActiveHostOperationFor(const shared_playback::SharedPlaybackViewState &view);
    // Cancels the command under execution and wakes its wait.
    void cancelActiveHostOperation();

private:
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
    // A controller's Next applied where the list cannot move on (its last
    // song, repeat off): the player starts that song again, so the command
    // is carried out by the same song from its beginning, not by another.
    struct RestartedForward {
        QString commandId;
        qint64 restartedAtMs = 0;
    };
    // The repeat mode a controller's command set on the player. Current
    // play learns it only when its event is handled; until its own mode
    // moves away from `before`, observations publish `mode`, not the old one.
    struct AppliedRepeat {
        ShareSessionContextPtr context;
        RepeatState mode = RepeatState::none;
        std::optional<RepeatState> before;
    };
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
    struct HostCommandRun;

    // The steps of one observation (share_host_observation.cpp).
    [[nodiscard]] QCoro::Task<void> commitCurrentPlayObservation(HostObservationRun run);
    [[nodiscard]] bool openObservation(HostObservationRun &run) const;
    [[nodiscard]] QCoro::Task<void> observeAsController(const HostObservationRun &run);
    [[nodiscard]] bool hostMayObserve(HostObservationRun &run) const;
    [[nodiscard]] bool currentPlaySettled(HostObservationRun &run) const;
    [[nodiscard]] bool projectWindow(HostObservationRun &run);
    void logWindow(const HostObservationRun &run, int sourceIndex,
                   const std::optional<int> &rotation) const;
    [[nodiscard]] QCoro::Task<bool> readNativePlayback(HostObservationRun &run);
    [[nodiscard]] bool readPushedPlayback(HostObservationRun &run);
    [[nodiscard]] bool nativeReadStillHolds(HostObservationRun &run);
    [[nodiscard]] bool stationTrackSettled(const HostObservationRun &run) const;
    [[nodiscard]] bool resolveObservedTrack(HostObservationRun &run) const;
    void buildObservation(HostObservationRun &run);
    [[nodiscard]] bool worthCommitting(const HostObservationRun &run) const;
    [[nodiscard]] QCoro::Task<void> commitObservation(const HostObservationRun &run);
    [[nodiscard]] QCoro::Task<void>
    commitStationSearchProgress(ShareSessionContextPtr context, CurrentPlayViewModel data,
                                std::optional<PendingPlaybackCommand> pending);
    [[nodiscard]] bool nativeDislikeAdvanced(const PendingPlaybackCommand &command,
                                             const std::optional<NowPlayingItem> &item) const;
    [[nodiscard]] bool forwardRestartedTheSong(const PendingPlaybackCommand &command,
                                               const PlaybackSnapshot &observation) const;
    [[nodiscard]] static std::optional<std::vector<SharedQueueItem>>
    replacementQueue(const PendingPlaybackCommand &command);
    [[nodiscard]] static std::optional<std::vector<SharedQueueItem>>
    replacementQueueInRequestedOrder(const std::vector<SharedQueueItem> &canonical,
                                     const std::vector<SharedQueueItem> &requested);
    [[nodiscard]] std::optional<RepeatState>
    heldAppliedRepeat(const ShareSessionContextPtr &context,
                      const std::optional<RepeatState> &shown);
    // The native player state without a question when the player pushed
    // one (share_host_native_reads.cpp).
    [[nodiscard]] QCoro::Task<std::optional<PlayerStateType>> nativePlayerStateNow();
    // Keeps a good position read for the short fallback.
    void rememberNativePosition(double position, const std::optional<NowPlayingItem> &item);
    [[nodiscard]] QCoro::Task<void>
    runQueueHydration(ShareSessionContextPtr context,
                      std::shared_ptr<playback::CurrentPlayBloc> bloc, int projection,
                      QStringList batch, std::vector<apple::SongPtr> targets);

    // Host command execution (share_host_commands.cpp).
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
    applySetRepeatCommand(PendingPlaybackCommand command);
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    applyForwardCommand(PendingPlaybackCommand command,
                        std::shared_ptr<services::common::PlaybackOperation> operation);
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
    // Forgets `run` as the command under execution (when it still is).
    void releaseActiveHostRun(const std::shared_ptr<HostCommandRun> &run);

    ShareRoleContext &context_;
    Controller &controller_;
    PlayableQueueBuilder queueBuilder_;

    // The serial chain of observation commits.
    utils::SharedCompletion<bool> observationTail_;
    // Commands: queued, carried out (the last kHandledHostCommandLimit), the
    // serial chain, and the one under execution.
    std::set<QString> queuedHostCommandIds_;
    std::deque<QString> handledHostCommandOrder_;
    std::set<QString> handledHostCommandIds_;
    utils::SharedCompletion<bool> hostCommandTail_;
    std::shared_ptr<services::common::PlaybackOperation> activeHostOperation_;
    std::shared_ptr<HostCommandRun> activeHostRun_;
    std::optional<DislikeBaseline> dislikeBaseline_;
    std::optional<RestartedForward> restartedForward_;
    std::optional<AppliedRepeat> appliedRepeat_;
    std::optional<PendingHostNext> pendingHostNext_;

    // The last good position read, which answers a failed read of the same
    // item for a short while.
    std::optional<double> lastNativePosition_;
    std::optional<qint64> lastNativePositionReadAtMs_;
    std::optional<qint64> lastNativePositionServerTimeMs_;
    std::optional<NowPlayingItem> lastNativePositionItem_;

    bool queueHydrationRunning_ = false;
    std::map<IsrcLookupKey, qint64> isrcLookupNotBefore_;
};

} // namespace lirva::app::share_link
