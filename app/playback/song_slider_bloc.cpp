/*
 * Keeps the position slider's model in step with the player and turns drags into seeks. A
 * debounced change event reads position and length and supplies the first model; ticks then move
 * the position, and do nothing before that model exists. A drag step moves the bar at once and
 * queues a seek, which goes to the remote device, a listening controller or the local player.
 * Handlers suspend while the player answers, so after such a wait they check that the emitter
 * still accepts states and take the model from the bloc again.
 */
#include "app/playback/song_slider_bloc.h"

#include "app/services/common/audio_service.h"
#include "utils/scheduler.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::playback {

// Minutes run on past an hour: 3725 s gives 62 and a remainder of 5, padded to two digits, so
// 62:05.
QString songSliderClock(qint64 seconds) {
    const qint64 whole = std::max<qint64>(0, seconds);
    return QString::number(whole / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Capping at the duration means a model of zero length holds any non-negative position at 0, so a
// length that has become known must be put in before this is called.
SongSliderModel SongSliderModel::addPosition(double seconds) const {
    return SongSliderModel{std::min(seconds, duration), duration};
}

QString SongSliderModel::startTrackDuration() const {
    // Infinity and NaN must be turned away before the cast below, as converting them to an integer
    // is undefined.
    if (!position || !std::isfinite(*position)) {
        return QStringLiteral("0:00");
    }
    return songSliderClock(static_cast<qint64>(std::trunc(*position)));
}

QString SongSliderModel::endTrackDuration() const {
    if (!position) {
        return QStringLiteral("0:00");
    }
    const double remaining = duration - *position;
    // Also catches a position at or past the end. Without the limit of one second, 0.4 s left
    // would read "-0:00". With 215.2 s in total and 60.9 s played, 154.3 s remain and the label is
    // "-2:34".
    if (!std::isfinite(remaining) || remaining < 1) {
        return QStringLiteral("0:00");
    }
    return QLatin1Char('-') + songSliderClock(static_cast<qint64>(std::trunc(remaining)));
}

QString SongSliderModel::trackDuration() const {
    // One second is added and the rest cut off, not rounded: a song of
    // 215.2 s reads 3:36, an empty one 0:01. A length that is no finite
    // number reads 0:00.
    if (!std::isfinite(duration)) {
        return QStringLiteral("0:00");
    }
    // Adding before the split lets the extra second carry into the minutes: 59.5 s becomes 60.5
    // and reads 1:00, not 0:60.
    const double total = duration + 1;
    const auto minutes = static_cast<qint64>(std::trunc(total / 60));
    const auto seconds = static_cast<qint64>(std::trunc(std::fmod(total, 60)));
    return QString::number(minutes) + QLatin1Char(':') +
           (seconds > 9 ? QString::number(seconds) : QLatin1Char('0') + QString::number(seconds));
}

QString SongSliderModel::toString() const {
    return QStringLiteral("SongSliderModel(position: ") +
           (position ? QString::number(*position) : QStringLiteral("null")) +
           QStringLiteral(", duration: ") + QString::number(duration) + QLatin1Char(')');
}

// ---- the app's player ----

bool AudioSongSliderPlayer::isRemoteControlMode() const {
    return audio_.isRemoteControlMode();
}

std::optional<double> AudioSongSliderPlayer::remotePlaybackPosition() const {
    return audio_.remotePlaybackPosition();
}

std::optional<double> AudioSongSliderPlayer::remoteTrackDuration() const {
    return audio_.remoteTrackDuration();
}

// The service returns a plain number, so this player's local reads are never none. The callers'
// fallbacks for a missing local value serve other implementations of the interface.
QCoro::Task<std::optional<double>> AudioSongSliderPlayer::currentPlaybackPositionAsync() {
    const double seconds = co_await audio_.currentPlaybackPositionAsync();
    co_return seconds;
}

QCoro::Task<std::optional<double>> AudioSongSliderPlayer::currentTrackDurationAsync() {
    const double seconds = co_await audio_.currentTrackDurationAsync();
    co_return seconds;
}

void AudioSongSliderPlayer::seekRemoteControlTo(double seconds) {
    audio_.seekRemoteControlTo(seconds);
}

QCoro::Task<bool> AudioSongSliderPlayer::seekListeningControllerTo(double seconds) {
    const bool taken = co_await audio_.seekListeningControllerTo(seconds);
    co_return taken;
}

QCoro::Task<void> AudioSongSliderPlayer::seekToAsync(double seconds) {
    co_await audio_.seekToAsync(seconds);
}

// ---- events ----

QCoro::Task<void> ChangeSongSliderEvent::applyAsync(SongSliderBloc &bloc,
                                                    bloc::Emitter<SongSliderState> emitter) {
    // The flag raised here is lowered by the emit that ends the handler. The model used as a
    // fallback below is taken from the state after this emit.
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    SongSliderPlayer &player = bloc.player();
    const std::optional<SongSliderModel> current = bloc.state().data();
    double position = 0;
    double duration = 0;
    if (player.isRemoteControlMode()) {
        // The remote getters answer without suspending and may have nothing to report. The last
        // shown position or length then stands in, and 0 when there is no model yet.
        position =
            player.remotePlaybackPosition().value_or(current ? current->position.value_or(0) : 0.0);
        duration = player.remoteTrackDuration().value_or(current ? current->duration : 0.0);
    } else {
        const std::optional<double> read = co_await player.currentPlaybackPositionAsync();
        // The wait may have outlasted the emitter, and a finished one must not be given another
        // state. The same check follows the other waits.
        if (emitter.isDone()) {
            co_return;
        }
        const std::optional<double> length = co_await player.currentTrackDurationAsync();
        if (emitter.isDone()) {
            co_return;
        }
        position = read.value_or(0);
        duration = length.value_or(0);
    }
    // Raised to 0 first, then capped: -0.5 becomes 0, and 230 in a song of 215 s becomes 215. With
    // an unknown length of 0 the position is 0 too. std::clamp would be undefined for a negative
    // duration, where this order still gives a result.
    position = std::min(std::max(position, 0.0), duration);
    emitter(bloc.state().copyWithoutError(SongSliderModel{position, duration}, false));
}

QCoro::Task<void> PositionSongSliderEvent::applyAsync(SongSliderBloc &bloc,
                                                      bloc::Emitter<SongSliderState> emitter) {
    if (!bloc.state().data()) {
        co_return;
    }
    SongSliderPlayer &player = bloc.player();
    std::optional<double> position;
    std::optional<double> length;
    if (player.isRemoteControlMode()) {
        // No length is read in remote mode, so a tick leaves the duration as the last change event
        // set it.
        position = player.remotePlaybackPosition();
    } else {
        position = co_await player.currentPlaybackPositionAsync();
        if (emitter.isDone()) {
            co_return;
        }
        // A song's length read while the player was still loading it is
        // zero, and no later change may come to read it again: the tick
        // asks until the player knows, or the bar would stay at 0:00.
        if (bloc.state().data() && bloc.state().data()->duration <= 0) {
            length = co_await player.currentTrackDurationAsync();
            if (emitter.isDone()) {
                co_return;
            }
        }
    }
    std::optional<SongSliderModel> model = bloc.state().data();
    if (!model) {
        co_return;
    }
    // Has to come before addPosition. At 3 s into a song whose length has just been read as 215,
    // the cap is now 215 and the bar shows 3; with the old length of 0 it would be pushed back to
    // 0. A known length is never overwritten by a tick.
    if (length && *length > 0 && model->duration <= 0) {
        model->duration = *length;
    }
    // A player without a position leaves the bar where it was, not at the start.
    const double seconds = position.value_or(model->position.value_or(0));
    emitter(bloc.state().copyWithoutError(model->addPosition(seconds)));
}

QCoro::Task<void> DragDropSongSliderEvent::applyAsync(SongSliderBloc &bloc,
                                                      bloc::Emitter<SongSliderState> emitter) {
    const std::optional<SongSliderModel> model = bloc.state().data();
    if (!model) {
        co_return;
    }
    // Steps to 10, 12 and 15 s in quick succession move the bar three times, but only the seek to
    // 15 outlasts the debounce and reaches the player.
    bloc.add(std::make_shared<SeekSongSliderEvent>(seconds_));
    // The bar follows the finger while the seek waits for the debounce.
    emitter(bloc.state().copyWithoutError(model->addPosition(seconds_)));
    co_return;
}

QString DragDropSongSliderEvent::toString() const {
    return QStringLiteral("DragDropSongSliderEvent(") + QString::number(seconds_) +
           QLatin1Char(')');
}

QCoro::Task<void> SeekSongSliderEvent::applyAsync(SongSliderBloc &bloc,
                                                  bloc::Emitter<SongSliderState> emitter) {
    if (!bloc.state().data()) {
        co_return;
    }
    SongSliderPlayer &player = bloc.player();
    if (player.isRemoteControlMode()) {
        // This call returns nothing to wait for, so the new position is shown without knowing
        // whether the remote device has followed.
        player.seekRemoteControlTo(seconds_);
    } else {
        // The listening controller is offered the seek first. Only when it declines does the local
        // player move, so a single drag is not carried out twice.
        const bool taken = co_await player.seekListeningControllerTo(seconds_);
        if (emitter.isDone()) {
            co_return;
        }
        if (!taken) {
            co_await player.seekToAsync(seconds_);
            if (emitter.isDone()) {
                co_return;
            }
        }
    }
    // Shows the target straight away, since a tick handled between the drag and the seek may have
    // put the bar back to the old position. The value is the requested one, capped at the
    // duration, not one read back from the player.
    const std::optional<SongSliderModel> model = bloc.state().data();
    if (model) {
        emitter(bloc.state().copyWithoutError(model->addPosition(seconds_)));
    }
}

QString SeekSongSliderEvent::toString() const {
    return QStringLiteral("SeekSongSliderEvent(") + QString::number(seconds_) + QLatin1Char(')');
}

// ---- the bloc ----

SongSliderBloc::SongSliderBloc(SongSliderPlayer &player, utils::Scheduler &scheduler)
    : QvBloc(SongSliderState::initial(true), QStringLiteral("flowSongSlider"))
    , player_(player)
    , scheduler_(scheduler) {}

bloc::EventTransformer<SongSliderEvent> SongSliderBloc::transform() {
    // Ticks and drag steps are not debounced, which lets the bar move without the 250 ms delay.
    // They still queue behind a running handler, so a slow player read holds them up.
    auto transformer = bloc::EventTransformer<SongSliderEvent>::sequential();
    transformer.debounce<SeekSongSliderEvent>(scheduler_, kDebounceMs);
    transformer.debounce<ChangeSongSliderEvent>(scheduler_, kDebounceMs);
    return transformer;
}

} // namespace lirva::app::playback
