#pragma once

// Everything one host observation works with while it runs, so its steps
// (gate, window, native read, diff, commit) stay small.

#include "app/playback/current_play_view_model.h"
#include "app/services/common/playback_operation.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::share_link {

struct HostObservationRun {
    // --- what was queued ---
    playback::CurrentPlayState current;
    std::optional<playback::CurrentPlayViewModel> controllerPrevious;
    bool forceAnchor = false;
    // The controller's intent epoch and resume flag when it was queued.
    int capturedEpoch = 0;
    bool capturedResumePending = false;

    // --- gate ---
    shared_playback::ShareSessionContextPtr context;
    QString session;
    QString generation;
    std::optional<shared_playback::PendingPlaybackCommand> pending;
    std::optional<playback::CurrentPlayViewModel> data;
    std::shared_ptr<playback::CurrentPlayBloc> player;
    int transport = 0;
    int projection = 0;
    shared_playback::PlaybackSnapshotPtr base;
    int songCount = 0;

    // --- window ---
    SharedQueueSourceWindow window;
    int windowIndex = 0;
    std::optional<std::vector<shared_playback::SharedQueueItem>> replacement;
    std::vector<shared_playback::SharedQueueItem> canonical;
    std::vector<shared_playback::SharedQueueItem> queueList;
    bool queueIncluded = false;

    // --- native read: the item before and after the position and state ---
    std::optional<services::common::NowPlayingItem> before;
    std::optional<services::common::NowPlayingItem> after;
    std::optional<double> position;
    std::optional<services::common::PlayerStateType> nativeState;
    std::optional<services::common::RepeatState> nativeRepeat;

    // --- diff ---
    std::optional<int> observed;
    int queueIndex = -1;
    shared_playback::PlaybackSnapshot observation;
    std::optional<shared_playback::NativeApplyAck> ack;
};

} // namespace lirva::app::share_link
