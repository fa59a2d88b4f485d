// The inbound half of AudioService: "/player" events, the 1-second tick and
// the listening statistic.
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_link.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/player_events.h"
#include "toolkit/event_channel.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/x_string.h"

#include <algorithm>

namespace lirva::app::services::common {

namespace {

using toolkit::channels::player::PlayerEvent;
using toolkit::channels::player::PlayerEventFormatError;

const QString kAudioEventsTag = QStringLiteral("AudioService");

// The three texts are matched exactly. Any other text is an unknown state: it fills no cache,
// clears the remembered push and leaves isPlaying_ as it was.
const QString kPlaying = QStringLiteral("MPMusicPlaybackStatePlaying");
const QString kPaused = QStringLiteral("MPMusicPlaybackStatePaused");
const QString kStopped = QStringLiteral("MPMusicPlaybackStateStopped");

QString audioFlag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// A repeated call returns at once; otherwise a second subscription would handle the same events
// again.
void AudioService::listen() {
    if (listening_) {
        return;
    }
    listening_ = true;
    // A new stream counts its generations afresh.
    lastGeneration_ = -1;
    // A position pushed on an earlier stream must not be carried on as if it still advanced. With
    // the generation at -1, a first event numbered 0 passes the staleness test in
    // onPlayerEventAsync.
    pushedState_.reset();
    toolkit::EventChannel channel(
        messenger_, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer));
    playerSubscription_ = channel.receiveBroadcastStream(nullptr, this);
    connect(playerSubscription_, &toolkit::EventSubscription::event, this,
            [this](const toolkit::Value &value) {
                // The stream is outside input. What does not read is no
                // state: the player is asked what it does instead, as for a
                // state text this side does not know.
                PlayerEvent event;
                // The exception has to be caught in here, because Qt does not support exceptions
                // that leave a slot.
                try {
                    event = PlayerEvent::fromValue(value);
                } catch (const PlayerEventFormatError &error) {
                    logger_.e(QStringLiteral("player event refused: ") +
                                  QString::fromUtf8(error.what()),
                              {}, kAudioEventsTag);
                    event = PlayerEvent{};
                    event.state = QStringLiteral("unreadable");
                }
                // QCoro tasks start running at once, so when playerEventReceived goes out the
                // handler has reached its first wait or its end; a song lookup may still be under
                // way.
                utils::spawn(onPlayerEventAsync(std::move(event)));
                Q_EMIT playerEventReceived();
            });
    connect(playerSubscription_, &toolkit::EventSubscription::error, this,
            [this](const toolkit::MethodError &error) {
                // After a stream error neither remembered state can be relied on, so
                // pushedPlayerState answers nothing until the next readable push.
                cachedPlayerState_.reset();
                pushedState_.reset();
                logger_.e(QStringLiteral("player stream error: ") + error.code + QLatin1Char(' ') +
                              error.message.value_or(QString()),
                          {}, kAudioEventsTag);
            });
}

// The state travels with the current playback command generation. Without a link or a registered
// bloc it is dropped, not queued.
void AudioService::pushPlayerState(PlayerStateType state) {
    if (link_ && link_->isBlocRegistered()) {
        link_->addPlayerState(state, link_->playbackCommandGeneration());
    }
}

// The caller has already cleared cachedPlayerState_, so the early return for an unknown text
// leaves the cache empty rather than stale. A known state expires after kStateCacheMs.
void AudioService::cachePushedState(const QString &state) {
    // As "currentPlayerState" reads: stopped, playing, else paused.
    PlayerStateType read = PlayerStateType::pause;
    if (state == kStopped) {
        read = PlayerStateType::stop;
    } else if (state == kPlaying) {
        read = PlayerStateType::play;
    } else if (state != kPaused) {
        // A state this side does not name: the next question asks.
        return;
    }
    cachedPlayerState_ = read;
    cacheClear_.startSingleShot(kStateCacheMs, this, [this]() { cachedPlayerState_.reset(); });
}

// Keeps state, item, position and arrival time as one snapshot. Position and arrival time belong
// together: pushedPlayerState adds the time passed since arrival to the position.
void AudioService::rememberPushedState(const PlayerEvent &event, qint64 receivedAt) {
    PushedPlayerState pushed;
    if (event.state == kPlaying) {
        pushed.state = PlayerStateType::play;
    } else if (event.state == kPaused) {
        pushed.state = PlayerStateType::pause;
    } else if (event.state == kStopped) {
        pushed.state = PlayerStateType::stop;
    } else {
        // A state this side does not name: whoever needs one asks.
        pushedState_.reset();
        return;
    }
    // As the now-playing sync reads it: the event's id is the one checked.
    pushed.item = NowPlayingItem::fromMap(event.item);
    if (pushed.item) {
        pushed.item->id = event.itemId;
    }
    pushed.position = event.position;
    pushed.receivedAtMs = receivedAt;
    pushedState_ = std::move(pushed);
}

// Works on a copy, so repeated calls do not add up. A playing item pushed at position 30.0 and
// asked about 2500 ms later reads 32.5; a paused or stopped one stays at 30.0. A clock that went
// backwards adds nothing. The copy keeps the original receivedAtMs, so a caller must not add the
// elapsed time again.
std::optional<PushedPlayerState> AudioService::pushedPlayerState() const {
    if (!pushedState_) {
        return std::nullopt;
    }
    PushedPlayerState now = *pushedState_;
    if (now.state == PlayerStateType::play) {
        // The host pushes every change of state, item and position (a
        // seek too); between them a playing item moves at normal speed.
        now.position += double(std::max<qint64>(0, scheduler_.nowMs() - now.receivedAtMs)) / 1000.0;
    }
    return now;
}

// Returns false only when the event was put aside, which tells the caller to stop. True means the
// song sync goes on, even where the state itself was skipped. The caller must have checked link_,
// which is used here without a test.
bool AudioService::applyPlayerState(const PlayerEvent &pushed, qint64 receivedAt) {
    const QString &event = pushed.state;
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
    // Tested before the transient case, so an event that falls under both is held and not lost.
    if (updatePlay_) {
        info(QStringLiteral("onEventAsync: skip ") + name + QStringLiteral(" while updatePlay"));
        // The last one is the host's state once its queue is rebuilt: it is
        // handled when the settle ends, for a host that reports it only then.
        heldEvent_ = std::make_unique<PlayerEvent>(pushed);
        // Only the latest event is held: a pause followed by a play leaves the play. Its arrival
        // time is kept beside it so that its position can still be aged correctly.
        heldAt_ = receivedAt;
        return false;
    }
    if (transient) {
        info(QStringLiteral("onEventAsync: skip transient ") + name +
             QStringLiteral(" during native transport"));
        // During a transport command the state is only a passing one, so neither the link nor
        // isPlaying_ takes it, but the song may really have changed and is still synced.
        return true;
    }
    pushPlayerState(state);
    isPlaying_ = state == PlayerStateType::play;
    return true;
}

// Lets a plain state text take the same path as a stream event; with nothing but the state set,
// the song has to be asked for.
QCoro::Task<void> AudioService::onEventAsync(QString event) {
    PlayerEvent text;
    text.state = std::move(event);
    co_await onPlayerEventAsync(std::move(text));
}

QCoro::Task<void> AudioService::onPlayerEventAsync(PlayerEvent pushed) {
    // A reference into pushed, which the last line moves from; do not read it after that move.
    const QString &event = pushed.state;
    // Taken before any other work, so the position is aged from the arrival of the event.
    const qint64 receivedAt = scheduler_.nowMs();
    cachedPlayerState_.reset();
    info(QStringLiteral("onEventAsync: ") + event);
    if (pushed.isPush) {
        // Only a smaller number is stale. With 7 as the last generation, 6 is dropped while 7 and
        // 8 are taken, so several events may share one generation. A dropped event has still
        // cleared the cached state above.
        if (pushed.generation < lastGeneration_) {
            info(QStringLiteral("onEventAsync: drop stale generation ") +
                 QString::number(pushed.generation) + QStringLiteral(" < ") +
                 QString::number(lastGeneration_));
            co_return;
        }
        lastGeneration_ = pushed.generation;
        cachePushedState(event);
        rememberPushedState(pushed, receivedAt);
    } else {
        // A bare state text or one that did not read: what plays is asked.
        pushedState_.reset();
    }
    // Before registration there is nobody to tell, but isPlaying_ is still followed so that it is
    // right once the bloc appears. During updatePlay_ it is left alone, because the states then
    // come from a queue being rebuilt.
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
    if (!applyPlayerState(pushed, receivedAt)) {
        co_return;
    }
    co_await syncNativePlayerSongAsync(std::move(pushed), receivedAt);
}

// Finds the current song, from the push itself or by asking the player, then updates the statistic
// count, the recents and the last known id before handing the song to the link. An answer without
// an item ends the sync.
QCoro::Task<void> AudioService::syncNativePlayerSongAsync(PlayerEvent event, qint64 receivedAt) {
    // The service can be destroyed during a wait, so self is tested before members are touched
    // again.
    QPointer<AudioService> self(this);
    std::optional<NowPlayingItem> item;
    std::optional<NativePositionReport> report;
    if (event.isPush) {
        // The event says what plays: no need to ask. Without an item map
        // the entry holds no song (a video, say), as "nowPlayingInfo" would
        // have answered null.
        item = NowPlayingItem::fromMap(event.item);
        if (item) {
            // The event's id is the one checked; the map only adds to it.
            item->id = event.itemId;
        }
        report = NativePositionReport{event.position, receivedAt, event.duration};
    } else {
        // Detects a push that overtook the question: if the number was 4 before the wait and is 5
        // after it, the answer is old and dropped. Bare state texts carry no generation and do not
        // show up here.
        const long long generation = lastGeneration_;
        item = co_await nowPlayingAsync();
        if (!self) {
            co_return;
        }
        if (lastGeneration_ != generation) {
            info(QStringLiteral("_syncNativePlayerSongAsync: a newer player event came"));
            co_return;
        }
    }
    info(QStringLiteral("_syncNativePlayerSongAsync: nowPlaying = ") +
         (item ? item->toString() : QStringLiteral("null")));
    if (!item) {
        co_return;
    }
    if (item->id) {
        const QString id = *item->id;
        // Until a song has been posted, each event that names it restarts its count. Once posted,
        // the count runs on past kStatisticTicks, so the same song is not posted again before
        // another one resets it.
        if (id != statisticSongId_) {
            tickCount_ = 0;
        }
        // On a station only the station's own item goes to the recents.
        if (isPlaying_ && (!isNativeStation || id == stationItemId_)) {
            recent(id);
        }
        // The id is remembered only after the reload has finished. This path ends here, without
        // telling the link.
        if (id != lastNowPlayingId_ && reloadIdsPending) {
            co_await reloadIdsPlayForwardAsync();
            if (self) {
                lastNowPlayingId_ = id;
            }
            co_return;
        }
        lastNowPlayingId_ = id;
        // Known states were already held in applyPlayerState, so this catches an unknown text, or
        // a rebuild that began while the player was being asked.
        if (updatePlay_) {
            co_return;
        }
        info(QStringLiteral("_updatePlay = ") + audioFlag(updatePlay_));
    }
    // Checked again because the link may have changed during the wait. The report is empty when
    // the song was asked for.
    if (link_ && link_->isBlocRegistered()) {
        link_->addSyncNative(*item, report);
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

// Estimates the position from the last sample, preferring its elapsedMs to its timestamp. While
// playing, 60.0 seconds with 2500 ms elapsed gives 62.5, or 62.0 if the track lasts only 62.0.
// Paused samples and elapsed times of zero or less return the sampled position unchanged.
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
    // isRemoteControlMode is false without a link, which is what allows link_ to be used directly
    // after it.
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

// In remote control mode a tick only moves the slider; listening is counted for local playback
// alone, and on a station only while its own item plays.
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
    // Equality, not "at least", makes the post happen once per count. If no id is known on that
    // very tick, nothing is posted for this count.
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
    // Read before the lookup, so the statistic carries the storefront in force when the count was
    // reached.
    const QString storefront =
        hooks_.storefront ? hooks_.storefront().value_or(QString()) : QString();
    const auto songs = co_await hooks_.songsById(id);
    if (!self || songs.empty() || !songs.front()) {
        co_return;
    }
    // Reached only with self still alive, since link_ and hooks_ belong to the service. A source
    // that is not a playlist is left out.
    const auto sourceId = link_ ? link_->queueSourceId() : std::nullopt;
    const auto playlistId = utils::XNAppleString::isPlaylist(sourceId) ? sourceId : std::nullopt;
    hooks_.postStatistic(songs.front(), storefront, playlistId);
}

void AudioService::dispose() {
    // Set first, so that a tick which still arrives returns without doing anything.
    isDisposed_ = true;
    tick_.stop();
    if (playerSubscription_) {
        playerSubscription_->cancel();
    }
}

} // namespace lirva::app::services::common
