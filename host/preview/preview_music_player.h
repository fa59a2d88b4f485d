#pragma once

#include "host/platform/music_player.h"
#include "host/preview/preview_position.h"
#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

namespace lirva::host::preview {

// The music player of the Linux desktop: plays each queue entry's preview
// clip (the first of the song's `previews`, about 30 seconds of AAC in MP4)
// through Qt Multimedia, whose GStreamer back end writes one stream into the
// desktop's sound server, named for the app. The service's full songs play
// only in its own player; this one is heard.
//
// The queue behaves as the simulated player's does (repeat, shuffle mode,
// next, previous, the end of an entry moving on); the duration of an entry
// is its clip's, unknown until the clip has loaded, and `stateChanged` says
// when it becomes known. A song without a preview cannot be played: the
// queue rules skip it, and an entry that holds one anyway is skipped when
// its turn comes, as is a clip that fails to load or decode, each with a
// warning in the log.
//
// A failure while the sound server cannot be reached is no fault of the
// clip: the player reports itself interrupted, tries the server again every
// second, as the output volume does, and then goes on where it was.
//
// Main thread only. The output is made when the first clip plays (it
// takes a fifth of a second of the main thread, and the first pipeline of a
// process loads GStreamer's plug-ins): never while the app starts.
class PreviewMusicPlayer final : public platform::MusicPlayer {
    Q_OBJECT
public:
    static constexpr qint64 kSoundServerRetryMs = 1'000;
    static constexpr qint64 kSoundServerCallLimitMs = 2'000;
    // How often a playing clip is checked for an output that stalled.
    static constexpr qint64 kStallCheckMs = 250;
    // The name the stream carries in the sound server.
    static constexpr auto kStreamName = "Lirva";

    struct Options {
        // Whether the sound server takes a client now; run on a worker
        // thread, it may block up to kSoundServerCallLimitMs. Unset: the
        // user's default server is asked.
        std::function<bool()> soundServerAnswers;
    };

    explicit PreviewMusicPlayer(utils::Scheduler &scheduler, Options options = {},
                                QObject *parent = nullptr);
    ~PreviewMusicPlayer() override;

    [[nodiscard]] platform::PlayerState state() const override;
    [[nodiscard]] QList<platform::QueueEntry> entries() const override { return m_entries; }
    [[nodiscard]] std::optional<platform::QueueEntry> currentEntry() const override;
    bool setCurrentEntry(const QString &entryId) override;

    [[nodiscard]] double playbackTime() const override;
    [[nodiscard]] double aimedPlaybackTime() const override;
    void setPlaybackTime(double seconds) override;

    void setRepeatMode(std::optional<platform::RepeatMode> mode) override;
    void setShuffleMode(platform::ShuffleMode mode) override;

    void setQueue(const QList<platform::Song> &songs) override;

    [[nodiscard]] bool canPlay(const platform::Song &song) const override;
    [[nodiscard]] bool playsPreviews() const override { return true; }

    void pause() override;
    void stop() override;

    [[nodiscard]] QCoro::Task<void> playAsync() override;
    [[nodiscard]] QCoro::Task<void> prepareToPlayAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToNextEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToPreviousEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> insertAtTailAsync(platform::Song song) override;

    // The clip the output holds now (empty before the first), for tests and
    // diagnostics.
    [[nodiscard]] QUrl loadedClip() const;

private:
    // The sound server went away under an entry: where to go on from.
    struct Outage {
        QString entryId;
        double position = 0.0;
        bool resume = false;
    };

    void ensureOutput();
    // Where the song is heard (or, `aimed`, where a clip put now would sound
    // with it), in seconds.
    [[nodiscard]] double positionSeconds(bool aimed) const;
    [[nodiscard]] platform::QueueEntry entryFor(platform::Song song);
    [[nodiscard]] static std::optional<QUrl> clipOf(const platform::QueueEntry &entry);
    // Puts the entry's clip into the output (unless it holds it already)
    // and plays it. False when the entry has none.
    bool load(const platform::QueueEntry &entry);
    void loadCurrentOrSkip();
    void moveTo(int index);
    void advance();
    void skipUnplayable();
    void stopAtEnd();
    void setStatus(platform::PlaybackStatus status);
    void requireEntries() const;
    [[nodiscard]] bool currentClipLoaded() const;
    // Puts the loaded clip at `ms`; while playing, it runs on from there.
    void movePlaying(qint64 ms);
    void applyPendingSeek();
    // A playing clip whose output stalled, or whose sink calibrated on a
    // wrong clock and so will, is loaded again where it would be by now.
    void recoverFromStall();
    // Loads the current entry's clip afresh, to stand at `ms` once loaded,
    // and plays it if the player plays.
    void reloadAt(qint64 ms);
    // Where the song will be once a clip loaded afresh starts: where it is
    // now and one start of the output ahead.
    [[nodiscard]] qint64 aheadOfTheSongMs() const;
    // Whether a sink's stream read the sound server's clock wrong since the
    // clip was put into the output (audioSinkClockFaults): its next play or
    // seek would stall, so the clip plays on loaded afresh instead.
    [[nodiscard]] bool outputClockFaulted() const;
    void setSource(const QUrl &clip);
    // The loaded clip ran out while playing: again, or the queue goes on.
    void endClip();
    void holdSeek(qint64 ms);
    void clearHeldSeek();
    // The held position as of now.
    [[nodiscard]] qint64 heldSeekMs() const;

    void onMediaStatus(int status);
    void onDuration(qint64 ms);
    void onError(const QString &text);
    QCoro::Task<void> handleFailureAsync(quint64 generation, QString text);
    QCoro::Task<void> retrySoundServerAsync();
    QCoro::Task<bool> askSoundServerAsync();

    utils::Scheduler &m_scheduler;
    Options m_options;
    utils::Timer m_retry;
    utils::Timer m_stallCheck;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_media;
    QList<platform::QueueEntry> m_entries;
    int m_current = -1;
    platform::PlaybackStatus m_status = platform::PlaybackStatus::Stopped;
    std::optional<platform::RepeatMode> m_repeat;
    platform::ShuffleMode m_shuffle = platform::ShuffleMode::Off;
    // The entry whose clip the output holds, and a count that tells one
    // load from the next (a clip reports its failure more than once).
    QString m_loadedEntryId;
    quint64 m_generation = 0;
    quint64 m_failedGeneration = 0;
    bool m_loaded = false;
    bool m_settingSource = false;
    // audioSinkClockFaults() and audioSinkWrongCalibrations() when the clip
    // was put into the output.
    std::uint64_t m_clockFaultsAtLoad = 0;
    std::uint64_t m_wrongCalibrationsAtLoad = 0;
    // The loaded clip's position: as last heard (where an outage leaves
    // it), and where it runs on while the output's reports lag it.
    PreviewPosition m_position;
    // Where the current entry starts once its clip has loaded, and since
    // when (monotonic) that position runs on as the song would: a seek held
    // while playing lands where the song is by then, not where it was.
    std::optional<qint64> m_pendingSeekMs;
    std::optional<qint64> m_pendingSeekSinceMs;
    // Clip durations in seconds, by address, as they became known.
    QHash<QString, double> m_durations;
    // Unplayable entries skipped one after another: a queue of nothing but
    // those stops instead of going round.
    int m_skipsInARow = 0;
    std::optional<Outage> m_outage;
    quint64 m_entryCounter = 0;
};

} // namespace lirva::host::preview
