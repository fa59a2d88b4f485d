#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/share_link/share_link_state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace lirva::app::playback {
class CurrentPlayBloc;
}

namespace lirva::app::shared_playback {
struct SharedPlaybackViewState;
}

namespace lirva::app::share_link {

using playback::CurrentPlayViewModel;
using shared_playback::PlaybackSnapshot;
using shared_playback::ShareSessionContextPtr;

class ShareRoleContext;
class ShareHostRole;

// The follower's part of shared listening: every coordinator view state
// becomes at most one apply of the committed snapshot to the local player
// per revision and status, a forced full snapshot when the queue is
// missing, a report of a queue this device cannot play, pauses while the
// host applies a command or is gone, and recovery when this computer
// should be the host. It owns that bookkeeping and reaches the bloc
// through its context.
class ShareFollowerRole {
public:
    // What a view state asks of the controller's and the session's sides.
    class Peers {
    public:
        virtual ~Peers() = default;
        // The controller queue (pruning, acknowledgement, replay); true when
        // a coalesced intent is replayed instead of applying the snapshot.
        virtual bool
        settleControllerIntents(const shared_playback::SharedPlaybackViewState &view) = 0;
        [[nodiscard]] virtual std::optional<CurrentPlayViewModel>
        viewModelFromSnapshot(const PlaybackSnapshot &snapshot) const = 0;
        virtual void replayQueuedRemoteDislike() = 0;
        // The snapshot the follower's player was given: the base of the
        // controller's next intent.
        virtual void noteAppliedSnapshot(const CurrentPlayViewModel &model) = 0;
        [[nodiscard]] virtual QCoro::Task<void> recoverSharedSession() = 0;
    };

    ShareFollowerRole(ShareRoleContext &context, ShareHostRole &host, Peers &peers);
    ShareFollowerRole(const ShareFollowerRole &) = delete;
    ShareFollowerRole &operator=(const ShareFollowerRole &) = delete;

    // Every coordinator view state, as named steps.
    void onSharedPlaybackState(const shared_playback::SharedPlaybackViewState &view);
    // Whether the follower apply enqueued as number `sequence` for this
    // bloc, connection, generation and revision is still the newest.
    [[nodiscard]] bool
    isLocalApplyStillWanted(const std::shared_ptr<playback::CurrentPlayBloc> &target,
                            const QString &connectionId, qint64 generation, qint64 revision,
                            quint64 sequence) const;
    // The next snapshot reaches the local player even when it repeats the
    // last one applied.
    void forgetLastLocalApply() { lastLocalApplyKey_.reset(); }
    // The session's authority ended: nothing of this bookkeeping carries
    // over to the next connection.
    void forgetConnection();

private:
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
    void schedulePersonalRatingHydration(const ShareSessionContextPtr &context,
                                         const PlaybackSnapshot &snapshot,
                                         const CurrentPlayViewModel &model);
    [[nodiscard]] QCoro::Task<void>
    hydratePersonalRating(ShareSessionContextPtr context, QString isrcKey,
                          shared_playback::PlaybackSnapshotPtr snapshot,
                          std::shared_ptr<playback::CurrentPlayBloc> target,
                          QString trackInstanceId);

    ShareRoleContext &context_;
    ShareHostRole &host_;
    Peers &peers_;

    SharedPlaybackUiStatus lastCoordinatorStatus_ = SharedPlaybackUiStatus::idle;
    std::optional<qint64> lastSnapshotGeneration_;
    std::optional<QString> lastLocalApplyKey_;
    quint64 localApplySequence_ = 0;
    bool fullSnapshotRefreshRunning_ = false;
    std::optional<QString> lastFullSnapshotRefreshKey_;
    std::set<QString> ratingHydrationKeys_;
};

} // namespace lirva::app::share_link
