// The inbound half of AudioService: "/player" events, the 1-second tick and
// the listening statistic.
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_link.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/x_string.h"

namespace lirva::app::services::common {

namespace {

const QString kAudioEventsTag = QStringLiteral("AudioService");

const QString kPlaying = QStringLiteral("MPMusicPlaybackStatePlaying");
const QString kPaused = QStringLiteral("MPMusicPlaybackStatePaused");
const QString kStopped = QStringLiteral("MPMusicPlaybackStateStopped");

QString audioFlag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void AudioService::listen() {
    if (listening_) {
        return;
    }
    listening_ = true;
    toolkit::EventChannel channel(
        messenger_, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer));
    playerSubscription_ = channel.receiveBroadcastStream(nullptr, this);
    connect(playerSubscription_, &toolkit::EventSubscription::event, this,
            [this](const toolkit::Value &value) {
                // The stream is outside input: anything but a text is no state.
                const QString event = value.is_string()
                                          ? toolkit::toQString(value.get<std::string>())
                                          : toolkit::toQString(value.dump());
                utils::spawn(onEventAsync(event));
                Q_EMIT playerEventReceived();
            });
    connect(playerSubscription_, &toolkit::EventSubscription::error, this,
            [this](const toolkit::MethodError &error) {
                cachedPlayerState_.reset();
                logger_.e(QStringLiteral("player stream error: ") + error.code + QLatin1Char(' ') +
                              error.message.value_or(QString()),
                          {}, kAudioEventsTag);
            });
}

void AudioService::pushPlayerState(PlayerStateType state) {
    if (link_ && link_->isBlocRegistered()) {
        link_->addPlayerState(state, link_->playbackCommandGeneration());
    }
}

bool AudioService::applyPlayerState(const QString &event) {
    const bool transient =
        link_->activeNativeTransportCommands() >= 1 || link_->isPlaybackCommandRunning();
    PlayerStateType state = PlayerStateType::none;
    QString name;
    if (event == kPaused) {
        state = PlayerStateType::pause;
        name = QStringLiteral("pause");
        info(QStringLiteral("onEventAsync: _updatePlay = ") + audioFlag(updatePlay_));
    } else if (event == kPlaying) {
        state = PlayerStateType::play;
        name = QStringLiteral("play");
    } else if (event == kStopped) {
        state = PlayerStateType::stop;
        name = QStringLiteral("stop");
    } else {
        return true;
    }
    if (updatePlay_) {
        info(QStringLiteral("onEventAsync: skip ") + name + QStringLiteral(" while updatePlay"));
        // The last one is the host's state once its queue is rebuilt: it is
        // handled when the settle ends, for a host that reports it only then.
        heldState_ = event;
        return false;
    }
    if (transient) {
        info(QStringLiteral("onEventAsync: skip transient ") + name +
             QStringLiteral(" during native transport"));
        return true;
    }
    pushPlayerState(state);
    isPlaying_ = state == PlayerStateType::play;
    return true;
}

QCoro::Task<void> AudioService::onEventAsync(QString event) {
    cachedPlayerState_.reset();
    info(QStringLiteral("onEventAsync: ") + event);
    if (!link_ || !link_->isBlocRegistered()) {
        if (!updatePlay_) {
            if (event == kPlaying) {
                isPlaying_ = true;
            } else if (event == kPaused || event == kStopped) {
                isPlaying_ = false;
            }
        }
        info(QStringLiteral("onEventAsync: skip event before CurrentPlayBloc registration"));
        co_return;
    }
    if (hooks_.sliderChanged) {
        hooks_.sliderChanged();
    }
    if (!applyPlayerState(event)) {
        co_return;
    }
    co_await syncNativePlayerSongAsync();
}

QCoro::Task<void> AudioService::syncNativePlayerSongAsync() {
    QPointer<AudioService> self(this);
    const auto item = co_await nowPlayingAsync();
    if (!self) {
        co_return;
    }
    info(QStringLiteral("_syncNativePlayerSongAsync: nowPlaying = ") +
         (item ? item->toString() : QStringLiteral("null")));
    if (!item) {
        co_return;
    }
    if (item->id) {
        const QString id = *item->id;
        if (id != statisticSongId_) {
            tickCount_ = 0;
        }
        if (isPlaying_ && (!isNativeStation || id == stationItemId_)) {
            recent(id);
        }
        if (id != lastNowPlayingId_ && reloadIdsPending) {
            co_await reloadIdsPlayForwardAsync();
            if (self) {
                lastNowPlayingId_ = id;
            }
            co_return;
        }
        lastNowPlayingId_ = id;
        if (updatePlay_) {
            co_return;
        }
        info(QStringLiteral("_updatePlay = ") + audioFlag(updatePlay_));
    }
    if (link_ && link_->isBlocRegistered()) {
        link_->addSyncNative(*item);
    }
}

bool AudioService::isRemoteControlMode() const {
    return link_ && link_->isRemoteControlMode();
}

std::optional<double> AudioService::remoteTrackDuration() const {
    if (!link_) {
        return std::nullopt;
    }
    const auto duration = link_->positionSample().durationMs;
    return duration ? std::optional<double>(static_cast<double>(*duration) / 1000.0) : std::nullopt;
}

std::optional<double> AudioService::remotePlaybackPosition() const {
    if (!link_) {
        return std::nullopt;
    }
    const PlaybackPositionSample sample = link_->positionSample();
    if (!sample.position) {
        return std::nullopt;
    }
    if (sample.playerState != PlayerStateType::play) {
        return sample.position;
    }
    qint64 elapsed = 0;
    if (sample.elapsedMs) {
        elapsed = *sample.elapsedMs;
    } else if (sample.timestamp) {
        elapsed = scheduler_.nowMs() - *sample.timestamp;
    }
    if (elapsed <= 0) {
        return sample.position;
    }
    const double estimate = *sample.position + static_cast<double>(elapsed) / 1000.0;
    const auto duration = remoteTrackDuration();
    return duration && estimate > *duration ? *duration : estimate;
}

void AudioService::seekRemoteControlTo(double seconds) {
    if (isRemoteControlMode() && link_->isBlocRegistered()) {
        link_->addRemotePlaybackPosition(seconds);
    }
}

QCoro::Task<bool> AudioService::seekListeningControllerTo(double seconds) {
    if (!link_) {
        co_return false;
    }
    const bool taken = co_await link_->requestListeningControllerSeek(seconds);
    co_return taken;
}

void AudioService::onTick() {
    if (isDisposed_ || !link_ || !link_->isBlocRegistered()) {
        return;
    }
    if (isRemoteControlMode()) {
        if (link_->playerState() == PlayerStateType::play && hooks_.sliderTick) {
            hooks_.sliderTick();
        }
        return;
    }
    if (!isPlaying_ || (isNativeStation && lastNowPlayingId_ != stationItemId_)) {
        return;
    }
    if (hooks_.sliderTick) {
        hooks_.sliderTick();
    }
    ++tickCount_;
    if (tickCount_ == kStatisticTicks) {
        statisticSongId_ = lastNowPlayingId_;
        if (statisticSongId_) {
            utils::spawn(postStatisticAsync(*statisticSongId_));
        }
    }
}

QCoro::Task<void> AudioService::postStatisticAsync(QString id) {
    if (!hooks_.songsById || !hooks_.postStatistic) {
        co_return;
    }
    QPointer<AudioService> self(this);
    const QString storefront =
        hooks_.storefront ? hooks_.storefront().value_or(QString()) : QString();
    const auto songs = co_await hooks_.songsById(id);
    if (!self || songs.empty() || !songs.front()) {
        co_return;
    }
    const auto sourceId = link_ ? link_->queueSourceId() : std::nullopt;
    const auto playlistId = utils::XNAppleString::isPlaylist(sourceId) ? sourceId : std::nullopt;
    hooks_.postStatistic(songs.front(), storefront, playlistId);
}

void AudioService::dispose() {
    isDisposed_ = true;
    tick_.stop();
    if (playerSubscription_) {
        playerSubscription_->cancel();
    }
}

} // namespace lirva::app::services::common
