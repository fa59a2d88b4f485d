// Where a follower's player lands after the follower started it on a song:
// a player that streams is heard some time after a start or a seek (a
// clip's first play takes the longest, 0.3 to 0.8 s), and its position
// stands still meanwhile, so a start at where the session is lands that
// much behind it. The session's drift tolerance would leave such an offset
// alone for good; it is the app's own, so it is measured once the player is
// heard and mended.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_native_sync.h"
#include "app/services/common/audio_service.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <utility>

namespace lirva::app::playback::native_sync {

namespace {

using services::common::AudioService;
using services::common::PlayerStateType;

const QString kLandingTag = QStringLiteral("FollowerLanding");

// The session's position at `nowMs` while it plays `song` and the follower
// plays along; none once the session moved on or paused, or the follower
// paused or has a new song on its way.
std::optional<double> landingSessionPosition(CurrentPlayBloc &bloc, const QString &song,
                                             qint64 nowMs) {
    constexpr qint64 kMaxAgeMs = 60'000;
    const CurrentPlayManager *manager = bloc.deps().manager;
    if (manager == nullptr || manager->hostsSharedSession() ||
        manager->role() == SessionRole::Owner || !hasShareLink(bloc) ||
        bloc.isRemoteControlMode()) {
        return std::nullopt;
    }
    const std::optional<CurrentPlayViewModel> &vm = bloc.state().data();
    // The player's own song is asked before a seek: the view's current
    // entry may be a song being resolved meanwhile.
    if (!vm || vm->loadingSongCatalogId || vm->playerStateType != PlayerStateType::play) {
        return std::nullopt;
    }
    const std::optional<CurrentPlayViewModel> &host = manager->lastHostState;
    if (!host || !host->playbackPosition || !host->timestamp ||
        host->playerStateType != PlayerStateType::play || !host->currentPlayModel ||
        catalogIdOf(host->currentPlayModel->currentSong()) != song) {
        return std::nullopt;
    }
    const qint64 age = nowMs - *host->timestamp;
    if (age < 0 || age >= kMaxAgeMs) {
        return std::nullopt;
    }
    return *host->playbackPosition + static_cast<double>(age) / 1000.0;
}

QCoro::Task<void> landAsync(CurrentPlayBloc *bloc, std::shared_ptr<const bool> alive,
                            quint64 landing, QString song) {
    constexpr qint64 kPollMs = 100;
    constexpr qint64 kWindowMs = 4'000;
    // Judged on three readings in a row at normal speed: a player just
    // heard may still catch up by a few tens of ms.
    constexpr int kHeardPairs = 2;
    AudioService *audio = bloc->deps().audio;
    utils::Scheduler &scheduler = bloc->scheduler();
    const auto current = [bloc, alive, landing]() {
        return *alive && !bloc->isClosing() && bloc->isFollowerLanding(landing);
    };
    const qint64 deadline = scheduler.nowMs() + kWindowMs;
    std::optional<PlayerReading> previous;
    int heardPairs = 0;
    while (true) {
        co_await scheduler.sleepAsync(kPollMs);
        if (!current() || scheduler.nowMs() > deadline ||
            !landingSessionPosition(*bloc, song, scheduler.nowMs())) {
            co_return;
        }
        double position = 0.0;
        try {
            position = co_await audio->currentPlaybackPositionAsync();
        } catch (...) {
            co_return;
        }
        if (!current()) {
            co_return;
        }
        const PlayerReading reading{position, scheduler.nowMs()};
        const std::optional<PlayerReading> earlier = std::exchange(previous, reading);
        if (!earlier || !followerPlayerIsHeard(*earlier, reading)) {
            heardPairs = 0;
            continue;
        }
        if (++heardPairs < kHeardPairs) {
            continue;
        }
        const std::optional<double> session = landingSessionPosition(*bloc, song, reading.atMs);
        if (!session || followerHasLanded(*session - reading.position)) {
            co_return;
        }
        std::optional<services::common::NowPlayingItem> playing;
        try {
            playing = co_await audio->nowPlayingAsync();
        } catch (...) {
            co_return;
        }
        const std::optional<double> now = landingSessionPosition(*bloc, song, scheduler.nowMs());
        if (!current() || !playing || playing->id != song || !now) {
            co_return;
        }
        bloc->logger().i(QStringLiteral("Follower heard ") +
                             QString::number((*session - reading.position) * 1000.0, 'f', 0) +
                             QStringLiteral(" ms behind the session; seeking to ") +
                             QString::number(*now, 'f', 3),
                         kLandingTag);
        try {
            co_await audio->seekToAsync(*now);
        } catch (...) {
        }
        co_return;
    }
}

} // namespace

void landFollowerPlayer(CurrentPlayBloc &bloc) {
    const std::optional<CurrentPlayViewModel> &vm = bloc.state().data();
    const std::optional<QString> song = vm && vm->currentPlayModel
                                            ? catalogIdOf(vm->currentPlayModel->currentSong())
                                            : std::nullopt;
    if (!song || bloc.deps().audio == nullptr) {
        return;
    }
    utils::spawn(landAsync(&bloc, bloc.aliveToken(), bloc.beginFollowerLanding(), *song));
}

} // namespace lirva::app::playback::native_sync
