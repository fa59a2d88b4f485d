#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::services::common {
class AudioService;
}

namespace lirva::app::playback {

// "m:ss" of whole seconds, negative ones as 0:00; the minutes are not split
// into hours. Every position and length text of the player reads this way.
[[nodiscard]] QString songSliderClock(qint64 seconds);

// Where the slider is and how long the song lasts, in seconds. The time
// texts are what the slider's labels read.
struct SongSliderModel {
    std::optional<double> position;
    double duration = 0;

    // The same duration at `seconds`, lowered to the duration (no lower bound).
    [[nodiscard]] SongSliderModel addPosition(double seconds) const;
    // Elapsed: "m:ss" of the whole seconds played, "0:00" without a position.
    [[nodiscard]] QString startTrackDuration() const;
    // Remaining: "-m:ss", or "0:00" when less than a second is left.
    [[nodiscard]] QString endTrackDuration() const;
    // Total: "m:ss" of the whole seconds of the song.
    [[nodiscard]] QString trackDuration() const;
    [[nodiscard]] QString toString() const;

    bool operator==(const SongSliderModel &) const = default;
};

using SongSliderState = bloc::QvState<SongSliderModel>;

// What the slider reads of and asks from the player. `AudioSongSliderPlayer`
// is the app's; tests give their own.
class SongSliderPlayer {
public:
    virtual ~SongSliderPlayer() = default;
    [[nodiscard]] virtual bool isRemoteControlMode() const = 0;
    [[nodiscard]] virtual std::optional<double> remotePlaybackPosition() const = 0;
    [[nodiscard]] virtual std::optional<double> remoteTrackDuration() const = 0;
    virtual QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() = 0;
    virtual QCoro::Task<std::optional<double>> currentTrackDurationAsync() = 0;
    virtual void seekRemoteControlTo(double seconds) = 0;
    // True when a listening controller took the seek.
    virtual QCoro::Task<bool> seekListeningControllerTo(double seconds) = 0;
    virtual QCoro::Task<void> seekToAsync(double seconds) = 0;
};

// The slider's player over the app's playback services.
class AudioSongSliderPlayer final : public SongSliderPlayer {
public:
    explicit AudioSongSliderPlayer(services::common::AudioService &audio) : audio_(audio) {}
    [[nodiscard]] bool isRemoteControlMode() const override;
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const override;
    [[nodiscard]] std::optional<double> remoteTrackDuration() const override;
    QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() override;
    QCoro::Task<std::optional<double>> currentTrackDurationAsync() override;
    void seekRemoteControlTo(double seconds) override;
    QCoro::Task<bool> seekListeningControllerTo(double seconds) override;
    QCoro::Task<void> seekToAsync(double seconds) override;

private:
    services::common::AudioService &audio_;
};

class SongSliderBloc;

class SongSliderEvent : public bloc::QvBlocEvent<SongSliderBloc, SongSliderState> {};

// Re-reads position and duration (a player event arrived, the song changed).
class ChangeSongSliderEvent final : public SongSliderEvent {
public:
    QCoro::Task<void> applyAsync(SongSliderBloc &bloc,
                                 bloc::Emitter<SongSliderState> emitter) override;
};

// The one-second tick while playing.
class PositionSongSliderEvent final : public SongSliderEvent {
public:
    QCoro::Task<void> applyAsync(SongSliderBloc &bloc,
                                 bloc::Emitter<SongSliderState> emitter) override;
};

// One step of a drag, in seconds.
class DragDropSongSliderEvent final : public SongSliderEvent {
public:
    explicit DragDropSongSliderEvent(double seconds) : seconds_(seconds) {}
    QCoro::Task<void> applyAsync(SongSliderBloc &bloc,
                                 bloc::Emitter<SongSliderState> emitter) override;
    [[nodiscard]] QString toString() const override;

private:
    double seconds_;
};

// A seek to perform, in seconds (the bloc adds it for the last drag step).
class SeekSongSliderEvent final : public SongSliderEvent {
public:
    explicit SeekSongSliderEvent(double seconds) : seconds_(seconds) {}
    QCoro::Task<void> applyAsync(SongSliderBloc &bloc,
                                 bloc::Emitter<SongSliderState> emitter) override;
    [[nodiscard]] QString toString() const override;
    [[nodiscard]] double seconds() const { return seconds_; }

private:
    double seconds_;
};

// The one position slider of the process: fed by the player's events and
// its one-second tick, driven by drags. Seeks and re-reads are debounced
// (only the last of a burst goes on, 250 ms after it); every event is then
// handled to its end before the next starts, so a seek never overlaps a read.
class SongSliderBloc final : public bloc::QvBloc<SongSliderEvent, SongSliderState> {
public:
    static constexpr qint64 kDebounceMs = 250;

    SongSliderBloc(SongSliderPlayer &player, utils::Scheduler &scheduler);

    [[nodiscard]] SongSliderPlayer &player() { return player_; }

protected:
    bloc::EventTransformer<SongSliderEvent> transform() override;

private:
    SongSliderPlayer &player_;
    utils::Scheduler &scheduler_;
};

} // namespace lirva::app::playback
