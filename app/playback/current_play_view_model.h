#pragma once

#include "app/playback/current_play_model.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"
#include "bloc/qv_state.h"
#include "utils/clock.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::app::playback {

using services::common::NowPlayingItem;
using services::common::PlayerStateType;
using services::common::RepeatState;
using services::common::ShuffleState;

// A stopwatch on the injected clock: running since it was made.
class ElapsedClock {
public:
    explicit ElapsedClock(const utils::Clock &clock)
        : clock_(&clock), startedAt_(clock.monotonicMs()) {}
    [[nodiscard]] qint64 elapsedMs() const { return clock_->monotonicMs() - startedAt_; }

private:
    const utils::Clock *clock_;
    qint64 startedAt_;
};

// The data of every current-play state: what the player does, the queue, the
// modes, the sampled position and the bookkeeping of loading, resolving,
// replenishing and stations.
struct CurrentPlayViewModel {
    std::optional<bool> showControlPanel;
    std::optional<NowPlayingItem> nowPlayingItem;
    std::optional<CurrentPlayModel> currentPlayModel;
    std::optional<RepeatState> repeatState;
    std::optional<ShuffleState> shuffleState;
    std::optional<PlayerStateType> playerStateType;
    std::optional<double> playbackPosition;
    std::optional<qint64> timestamp;
    // Shared by copies; not part of equality.
    std::shared_ptr<const ElapsedClock> remoteElapsedClock;
    std::optional<qint64> wsEpoch;
    std::optional<QString> sharedTrackInstanceId;
    std::optional<QString> loadingSongCatalogId;
    std::optional<qint64> loadingSongStartedAt;
    std::optional<QString> resolvingNativeSongId;
    std::optional<double> pendingSeekPosition;
    // When (on the bloc's clock) a shared session stood at the pending
    // position: a follower adds the time its load took.
    std::optional<qint64> pendingSeekAtMs;
    std::optional<int> loadedSongsCount;
    bool isReplenishing = false;
    bool infinitePlayback = false;
    std::optional<QString> stationId;
    std::optional<QString> stationTitle;
    std::optional<int> stationSearchSkippedCount;

    // A null member keeps the old value; only the clear flags set fields to
    // null.
    struct Changes {
        std::optional<bool> showControlPanel;
        std::optional<NowPlayingItem> nowPlayingItem;
        std::optional<CurrentPlayModel> currentPlayModel;
        std::optional<RepeatState> repeatState;
        std::optional<ShuffleState> shuffleState;
        std::optional<PlayerStateType> playerStateType;
        std::optional<double> playbackPosition;
        std::optional<qint64> timestamp;
        std::optional<qint64> wsEpoch;
        std::optional<QString> sharedTrackInstanceId;
        std::optional<QString> loadingSongCatalogId;
        std::optional<qint64> loadingSongStartedAt;
        std::optional<QString> resolvingNativeSongId;
        std::optional<double> pendingSeekPosition;
        std::optional<qint64> pendingSeekAtMs;
        std::optional<int> loadedSongsCount;
        std::optional<bool> isReplenishing;
        std::optional<bool> infinitePlayback;
        std::optional<QString> stationId;
        std::optional<QString> stationTitle;
        std::optional<int> stationSearchSkippedCount;
        bool clearLoadingSongCatalogId = false;
        bool clearPendingSeekPosition = false;
        bool clearResolvingNativeSong = false;
        bool clearStationPlayback = false;
        bool clearStationSongSearch = false;
        bool resetRemoteElapsedClock = false;
    };

    // The view model of a shared-session map that the share-link bloc builds
    // (current_play_shared_session.cpp); the stopwatch travels beside it.
    [[nodiscard]] static CurrentPlayViewModel
    fromWsMap(const toolkit::Value &map, const std::optional<QString> &storefront,
              std::shared_ptr<const ElapsedClock> remoteElapsedClock = nullptr);

    // `clock` stamps a new loading start and starts new stopwatches.
    [[nodiscard]] CurrentPlayViewModel copyWith(const Changes &changes,
                                                const utils::Clock &clock) const;

    [[nodiscard]] bool isStationPlayback() const { return stationId && !stationId->isEmpty(); }
    [[nodiscard]] bool isSearchingStationSong() const {
        return isStationPlayback() && stationSearchSkippedCount.has_value();
    }
    [[nodiscard]] bool showControl() const;

    [[nodiscard]] toolkit::Value toMap() const;
    [[nodiscard]] QString toJson() const;
    [[nodiscard]] QString toString() const;

    bool operator==(const CurrentPlayViewModel &other) const;
};

// The current-play bloc's state over the view model.
class CurrentPlayState final : public bloc::QvStateBase<CurrentPlayState, CurrentPlayViewModel> {
public:
    using QvStateBase::QvStateBase;
};

} // namespace lirva::app::playback
