#pragma once

#include "host/platform/music_item.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::host::platform {

// The six statuses the host names, plus whatever else a player may report.
enum class PlaybackStatus {
    Stopped,
    Playing,
    Paused,
    Interrupted,
    SeekingForward,
    SeekingBackward,
    Other
};

enum class RepeatMode {
    None,
    One,
    All
};
enum class ShuffleMode {
    Off,
    Songs
};

enum class AudioVariant {
    DolbyAtmos,
    DolbyAudio,
    Lossless,
    HighResolutionLossless,
    LossyStereo,
    SpatialAudio,
    Other,
};

struct PlayerState {
    PlaybackStatus status = PlaybackStatus::Stopped;
    // Not set is distinct from an explicit `None`.
    std::optional<RepeatMode> repeatMode;
    ShuffleMode shuffleMode = ShuffleMode::Off;
    std::optional<AudioVariant> audioVariant;

    bool operator==(const PlayerState &) const = default;
};

// The application's own music player: one queue of entries, a current entry
// and a playback position. Only the host's main thread may call it. Change
// notifications may be emitted on any thread; receivers must hop to their
// own thread (queued connections) before reading the player.
//
// The asynchronous operations fail with PlayerError.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual PlayerState state() const = 0;
    [[nodiscard]] virtual QList<QueueEntry> entries() const = 0;
    [[nodiscard]] virtual std::optional<QueueEntry> currentEntry() const = 0;
    // Makes the entry with this id current, at position 0. Unknown ids are
    // ignored; returns whether the entry was found.
    virtual bool setCurrentEntry(const QString &entryId) = 0;

    // Seconds into the current entry, as heard.
    [[nodiscard]] virtual double playbackTime() const = 0;
    // Where another player, put there now, would be heard with this one: a
    // player whose output takes a while from a start (a load, a seek) to its
    // sound is that much ahead of what is heard. What the app is told as the
    // position, and so what a shared session's listeners start from. Each
    // player says (one that wraps another passes its own on).
    [[nodiscard]] virtual double aimedPlaybackTime() const = 0;
    virtual void setPlaybackTime(double seconds) = 0;

    // An explicit `std::nullopt` clears the repeat mode.
    virtual void setRepeatMode(std::optional<RepeatMode> mode) = 0;
    virtual void setShuffleMode(ShuffleMode mode) = 0;

    // Replaces the queue with these songs, with no current entry yet.
    virtual void setQueue(const QList<Song> &songs) = 0;

    // Whether this player can play the song: the queue rules skip a song it
    // cannot, as one without play parameters.
    [[nodiscard]] virtual bool canPlay(const Song &song) const { return song.hasPlayParameters; }
    // Whether what it plays is the songs' preview clips rather than the songs.
    [[nodiscard]] virtual bool playsPreviews() const { return false; }

    virtual void pause() = 0;
    virtual void stop() = 0;

    [[nodiscard]] virtual QCoro::Task<void> playAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<void> prepareToPlayAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<void> skipToNextEntryAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<void> skipToPreviousEntryAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<void> insertAtTailAsync(Song song) = 0;

signals:
    // The playback status, repeat, shuffle or audio variant changed, or the
    // current entry's duration became known.
    void stateChanged();
    // The queue's entries or its current entry changed.
    void queueChanged();
};

} // namespace lirva::host::platform
