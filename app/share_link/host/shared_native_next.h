#pragma once

#include "app/services/common/now_playing_item.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::share_link {

// Moves the host's player to the shared entry right after the current one
// with one native Next, when that entry's song occurs once in the queue so
// the player's report can tell it apart. True once the player is seen on
// it (at most 3 reads, 100 ms apart); false when the move is not safe, the
// work stops being wanted, or the player is not seen there (the caller then
// rebuilds the queue). Failures of `forward` and `nowPlaying` reach the
// caller.
[[nodiscard]] QCoro::Task<bool> trySelectNextSharedTrackNatively(
    std::optional<QString> currentTrackInstanceId, std::function<QCoro::Task<void>()> forward,
    std::function<bool()> isActive,
    std::function<QCoro::Task<std::optional<services::common::NowPlayingItem>>()> nowPlaying,
    std::vector<shared_playback::SharedQueueItem> queue, QString targetTrackInstanceId,
    utils::Scheduler *scheduler);

} // namespace lirva::app::share_link
